#pragma once
// Lays the loaded scenes' canvases out on the screen: every active object under a
// Canvas gets a rectangle in screen pixels (origin bottom left, y up), an opacity
// and a scale, in drawing order. The same list answers hit tests, so a press
// lands on what was drawn last frame.
//
// Rules: a canvas fills the screen at Canvas::ScaleFor (the reference rectangle
// fits, the canvas grows along the longer side). The first UiElement on an object
// gives its rectangle within the parent's (objects without one take the parent's).
//
// Safe area: a phone's screen may have a notch, rounded corners and a gesture bar
// (the insets). The reference rectangle then fits the safe area, and whatever is
// placed by its anchor (buttons, counters, cards) sits inside the safe area; a
// stretched element (a screen, a shade, a backdrop) still fills the whole screen,
// and its children are again anchored inside the safe area.
// The object's local scale (x, y) and an AnimationSwitch's scale shrink or grow the
// rectangle and its children about the pivot; the switch's alpha fades the subtree.
// A pressed button shrinks a little.
//
// Floating labels (an element placed in screen pixels, with its subtree) lie under
// the interface: they come first in the list, and a label whose rectangle meets a
// drawn element of the interface (panel, image, text, field, button) is left out,
// since text and icons over a label, or a label over them, read as clutter.
// Labels that carry a FloatingLabel (the name plates) keep clear of each other
// (LabelPlacer: nudged aside, eased, or faded) and draw in rank order, the nearer over
// the farther at equal rank; other labels come before them, in tree order, and may
// overlap. A Text that fits its line narrows to the width the line measures, when the
// window gave a way to measure. A stage view that shows counts as drawn.
#include "platform/gl/LabelPlacer.h"
#include "platform/gl/UiRect.h"
#include "platform/maths.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class Engine;
class GameObject;
class UiElement;
class Button;
class InputField;
class StageView;
class FloatingLabel;
class Text;

namespace gl {

// How an input field lays out its text, as parts of the field's height: the text's size
// and the padding at each side (the renderer draws by these, and the page's own input
// over a field matches them).
constexpr float kFieldTextOfHeight = 0.46f;
constexpr float kFieldPadOfHeight = 0.3f;

// How far the safe area lies inside each edge of the screen, in screen pixels.
struct UiInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct UiNode {
  GameObject* object = nullptr;
  UiElement* layout = nullptr; // null: pass-through node
  UiRect rect;                 // screen pixels
  float alpha = 1.0f;
  Vec2 scale{1, 1};   // reference pixels to screen pixels, all scales applied
  int canvas = 0;     // index of its canvas in drawing order
  bool label = false; // part of a floating label
};

class UiLayout {
public:
  // Width in screen pixels of one line of text, as the renderer draws it.
  using LineMeasure = std::function<float(const std::string& text, int pixelSize, bool bold)>;
  void SetLineMeasure(LineMeasure measure) { measure_ = std::move(measure); }

  // Rebuilds the node list for a screen of `screenSize` pixels whose safe area lies
  // `insets` inside its edges (each at most a third of the screen, so junk values
  // leave a usable screen). Name plates move on by the unscaled time since the last build.
  void Build(Engine& engine, Vec2 screenSize, const UiInsets& insets = {});
  const std::vector<UiNode>& nodes() const { return nodes_; }
  // The stage views that show this frame: the scene's camera leaves their stages to them.
  const std::vector<const StageView*>& stages() const { return stages_; }
  // The safe area of the last Build, in screen pixels.
  const UiRect& safeArea() const { return safeArea_; }

  // Topmost node under `point` that takes presses (raycastTarget or an input
  // field), or null.
  const UiNode* HitTest(Vec2 point) const;
  Button* ButtonAt(Vec2 point) const;
  InputField* InputFieldAt(Vec2 point) const;

  // The keyboard or gamepad focus, drawn as a ring (after Build; null: none).
  void MarkFocus(const Button* button);
  const UiNode* focusNode() const { return focus_ < 0 ? nullptr : &nodes_[static_cast<size_t>(focus_)]; }

private:
  struct Transform {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    Vec2 Apply(Vec2 p) const { return offset + scale * p; }
    Vec2 Inverse(Vec2 p) const { return (p - offset) / scale; }
  };
  struct CanvasRoot {
    GameObject* object;
    int sortOrder;
    float referenceScale;
  };
  // One label: its nodes in labels_, its plate (or -1) and where it draws.
  struct LabelGroup {
    size_t begin, end;
    FloatingLabel* floating;
    int plate;
  };
  struct MeasuredLine {
    std::string text;
    int pixelSize = 0;
    bool bold = false;
    float width = 0;
  };
  std::vector<UiNode> nodes_;
  UiRect safeArea_;
  int focus_ = -1;             // index in nodes_
  std::vector<UiNode> labels_; // scratch: label nodes until they are placed first
  std::vector<CanvasRoot> canvases_;
  std::vector<const StageView*> stages_;
  std::vector<LabelGroup> groups_; // scratch, as the ones below
  std::vector<Plate> plates_;
  std::vector<UiNode> placed_;
  LineMeasure measure_;
  std::unordered_map<const Text*, MeasuredLine> measured_; // the last width of each fitted text
  double lastBuild_ = -1.0;                                // unscaled seconds

  void FindCanvases(GameObject& object, Vec2 screenSize);
  // `parentSafe`: the part of the parent's rectangle its children are anchored in
  // (the safe area's, for stretched parents), in the same space as `parentLocal`.
  void LayoutTree(GameObject& object, const UiRect& parentLocal, const UiRect& parentSafe,
                  const Transform& parentT, float alpha, int canvas, bool label);
  // The width of a fitted text's line in screen pixels; negative when it cannot be measured.
  float LineWidth(const Text& text, int pixelSize);
  // Keeps the plates apart, drops the labels that meet the interface and puts the
  // others first, in drawing order.
  void PlaceLabels(float dt);
};

} // namespace gl
