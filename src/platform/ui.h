#pragma once
// UI components as scene data. Layout is in the 960 x 540 reference canvas: each
// element sits at `position` (pixels, y up) from its anchor point in the parent's
// rectangle, with `size` and a pivot. The window backend draws them
// (platform/gl/); headless runs keep them as plain data, so behaviours and tests
// work the same either way.
#include "platform/maths.h"
#include "platform/scene.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Texture;
class Mesh;
class Material;

// Root of a UI tree, scaled from the reference size to the window.
class Canvas : public Component {
public:
  Vec2 referenceSize{960, 540};
  int sortOrder = 0; // higher draws later (on top)
  // Reference pixels to screen pixels: the reference rectangle fits the screen and
  // the canvas grows along the longer side (anchors follow the screen's edges).
  static float ScaleFor(Vec2 screenSize, Vec2 referenceSize) {
    if (referenceSize.x <= 0 || referenceSize.y <= 0) return 1.0f;
    return std::max(1e-3f, std::min(screenSize.x / referenceSize.x, screenSize.y / referenceSize.y));
  }
};

class UiElement : public Component {
public:
  Vec2 anchor{0.5f, 0.5f}; // in the parent's rectangle, 0..1
  Vec2 pivot{0.5f, 0.5f};  // in this element's rectangle, 0..1
  Vec2 position{0, 0};     // from the anchor, reference pixels
  Vec2 size{100, 40};      // reference pixels
  bool stretch = false;    // fill the parent's rectangle instead (position and size ignored)
  Vec4 color{1, 1, 1, 1};
  // Takes presses: buttons do, and so does a panel that covers others (a dialog's
  // card, a shade), so a press on it reaches nothing under it.
  bool raycastTarget = false;
  // The element's anchor point is `screenPoint`, in screen pixels from the screen's
  // bottom-left corner, instead of a point of its parent's rectangle; `position`
  // still offsets it from there. For labels that follow a
  // Camera::WorldToScreenPoint projection.
  bool screenPosition = false;
  Vec2 screenPoint{0, 0};
};

// A plain layout node: groups children, draws nothing.
class UiPanel : public UiElement {};

enum class TextAlign { Left, Center, Right };

class Text : public UiElement {
public:
  std::string text;
  float fontSize = 24; // reference pixels
  TextAlign align = TextAlign::Center;
  bool bold = false;
  Vec4 outlineColor{0, 0, 0, 0}; // alpha 0: no outline
  // The rectangle narrows to the width of the text's one line (at most `size.x`), about
  // its pivot, where the window can measure text: children anchored to its edges follow
  // the words, and a name plate is as wide as its name.
  bool fitToLine = false;
};

// On the screen-placed element of a floating label (a name plate): the window keeps such
// plates clear of each other. Where two meet, the one that ranks lower, or else stands
// farther, is nudged aside (a little, and eased, so it never jumps) or fades where there
// is no room; it is also drawn under the other. What the window's layout writes here is
// picture only: nothing in play reads it.
class FloatingLabel : public Component {
public:
  int rank = 0;       // higher: keeps its place and draws above (the player's own plate)
  float depth = 0.0f; // distance in front of the camera, world units (the projection's z)
  // The layout's own state, carried from frame to frame: the nudge in reference pixels
  // (the canvas's, so a resized window keeps it) and the plate's opacity.
  Vec2 nudge{0, 0};
  float fade = 1.0f;
};

// Generated art is looked up by sprite name ("icon_coin", "flag_vn", ...).
struct Sprite {
  std::string name;
  bool operator==(const Sprite&) const = default;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public UiElement {
public:
  Sprite sprite;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f; // 0..1 of the fill
  // With a fill, the whole picture is drawn first in this colour, under the filled
  // part: a gauge that is filling still shows what it is (alpha 0: nothing).
  Vec4 unfilledColor{0, 0, 0, 0};
  float cornerRadius = 0; // reference pixels; rounded panels when no sprite
};

// Shows a texture made at run time (the promo video).
class RawImage : public UiElement {
public:
  std::shared_ptr<Texture> texture;
};

// A window onto a small 3D stage, drawn in the interface's order: over what the
// interface drew before it (floating labels, a backdrop) and under what follows
// (buttons). The stage's subtree is drawn here and nowhere else, so it stays whole
// and opaque whatever the world behind it does, lit by a light of its own that
// keeps to the view (its shadow is the soft one laid on its floor). The view looks from `eye` to `lookAt`,
// both in the frame of `anchor` (the stage's own when null), with `orbit` turning the eye about `lookAt`.
class StageView : public UiElement {
public:
  GameObject* stage = nullptr;
  GameObject* anchor = nullptr;
  Vec3 eye{0.0f, 0.4f, -4.0f};
  Vec3 lookAt{0.0f, 0.0f, 0.0f};
  Quat orbit = maths::Identity();
  float fieldOfView = 30.0f; // vertical, degrees
  // Toward the light in the view's own frame (x right, y up, z away from the eye).
  Vec3 towardLight{-0.45f, 0.75f, -0.5f};
  // A floor under the stage (a pedestal) in the anchor's frame; none without a mesh.
  std::shared_ptr<Mesh> floorMesh;
  std::shared_ptr<Material> floorMaterial;
  Vec3 floorPosition{0.0f};
  Vec3 floorScale{1.0f};
  // A soft shadow laid on the floor under the stage (see-through), at its centre.
  std::shared_ptr<Mesh> shadowMesh;
  std::shared_ptr<Material> shadowMaterial;
  Vec3 shadowScale{0.5f, 1.0f, 0.5f};
  // Whether there is something to draw: the view is live and its stage shown.
  bool shows() const { return isActiveAndEnabled() && stage && stage->activeInHierarchy(); }
};

class InputField : public UiElement {
public:
  std::string text;
  int characterLimit = 0; // 0: no limit (counted in UTF-8 code points)
  std::string placeholder;
  std::function<void(const std::string&)> onValueChanged;
  bool focused = false;
  // What an input method is composing, shown after the text until it commits
  // (the window backend sets it; not part of the value).
  std::string composition;
  // A user edit: clamps to the limit, stores, and raises onValueChanged when the
  // text changed.
  void Edit(std::string value);
};

// What a key or gamepad button presses without aiming: the window backend clicks
// the visible, active button that carries the shortcut.
enum class ButtonShortcut { None, Play, Skill };

class Button : public UiElement {
public:
  Button() { raycastTarget = true; }
  std::function<void()> onClick;
  bool interactable = true;
  ButtonShortcut shortcut = ButtonShortcut::None;
  bool pressed = false; // drawn state
  bool hovered = false;
  // Runs the bound operation when interactable and active.
  void Click();
};

// An animation switch with named triggers: each trigger moves the object's
// UiElement to a named pose (position, scale, alpha) over a duration.
class AnimationSwitch : public Behaviour {
public:
  struct State {
    std::string trigger;
    Vec2 position{0, 0};
    float scale = 1.0f;
    float alpha = 1.0f;
    float duration = 0.25f;
  };
  std::vector<State> states;
  // Starts the state named `trigger`; unknown names are logged and ignored.
  void SetTrigger(std::string_view trigger);
  const std::string& current() const { return current_; }
  float alpha() const { return alpha_; }
  float scale() const { return scale_; }
  bool animating() const { return elapsed_ < duration_; }

  void OnUpdate() override;

private:
  std::string current_;
  Vec2 fromPosition_{0, 0}, toPosition_{0, 0};
  float fromScale_ = 1, toScale_ = 1, scale_ = 1;
  float fromAlpha_ = 1, toAlpha_ = 1, alpha_ = 1;
  float elapsed_ = 0, duration_ = 0;
};

// Counts UTF-8 code points.
int Utf8Length(std::string_view text);
// The first `count` code points of `text`.
std::string Utf8Prefix(std::string_view text, int count);
