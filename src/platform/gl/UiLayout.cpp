/*
 * Turns the scene tree into a flat list of screen rectangles, rebuilt from nothing on each Build.
 * Canvases are collected and sorted, then each tree is walked parent first, so a child follows its
 * parent in the list and draws over it. Label nodes go to a separate list during the walk; once
 * the interface is complete they are grouped, moved, filtered and put in front. Hit tests read the
 * finished list backwards, and the focus is an index into it, so both belong after Build.
 */
#include "platform/gl/UiLayout.h"

#include "platform/engine.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace gl {

// Searches depth first and stops at the first enabled canvas on each branch. An object whose
// canvas is disabled is searched through like any other.
void UiLayout::FindCanvases(GameObject& object, Vec2 screenSize) {
  if (!object.activeSelf()) return;
  if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) {
    canvases_.push_back({&object, canvas->sortOrder, Canvas::ScaleFor(screenSize, canvas->referenceSize)});
    return; // nested canvases draw as part of this one
  }
  for (int i = 0; i < object.childCount(); ++i) FindCanvases(*object.GetChild(i), screenSize);
}

namespace {
// Whether the node puts anything on screen.
bool Drawn(const UiNode& node) {
  // Opacity this low is below one step of 255, so the node counts as invisible.
  if (!node.layout || node.alpha <= 0.003f || node.rect.size().x <= 0 || node.rect.size().y <= 0)
    return false;
  const GameObject& o = *node.object;
  const int n = o.componentCount();
  for (int i = 0; i < n; ++i) {
    const Component* c = o.componentAt(i);
    if (!c->isActiveAndEnabled()) continue;
    if (auto* text = dynamic_cast<const Text*>(c)) {
      if (!text->text.empty() && text->color.w > 0.0f) return true;
    } else if (auto* image = dynamic_cast<const Image*>(c)) {
      if (image->color.w > 0.0f) return true;
    } else if (dynamic_cast<const RawImage*>(c) || dynamic_cast<const InputField*>(c) ||
               dynamic_cast<const Button*>(c)) {
      return true;
    } else if (auto* stage = dynamic_cast<const StageView*>(c); stage && stage->shows()) {
      return true;
    }
  }
  return false;
}

// Strict comparisons: rectangles that only share an edge do not overlap.
bool Overlap(const UiRect& a, const UiRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
} // namespace

void UiLayout::PlaceLabels(float dt) {
  // A label is its screen-placed root and the nodes after it up to the next root; a
  // plate is the box of what it draws.
  groups_.clear();
  plates_.clear();
  for (size_t begin = 0; begin < labels_.size();) {
    size_t end = begin + 1;
    while (end < labels_.size() && !(labels_[end].layout && labels_[end].layout->screenPosition)) ++end;
    auto* floating = labels_[begin].object->GetComponent<FloatingLabel>();
    // A disabled FloatingLabel makes its group a plain label, which is neither nudged nor faded.
    if (floating && !floating->isActiveAndEnabled()) floating = nullptr;
    int plate = -1;
    if (floating) {
      // Starts inside out, so the first drawn node sets all four sides. If nothing is drawn it
      // stays so, the test below fails and the group gets no plate.
      UiRect box{{1e30f, 1e30f}, {-1e30f, -1e30f}};
      for (size_t i = begin; i < end; ++i)
        if (Drawn(labels_[i])) {
          box.min = glm::min(box.min, labels_[i].rect.min);
          box.max = glm::max(box.max, labels_[i].rect.max);
        }
      if (box.max.x > box.min.x && box.max.y > box.min.y) {
        Plate p;
        p.home = box;
        p.rank = floating->rank;
        p.depth = floating->depth;
        p.scale = labels_[begin].scale.y;
        // The component stores reference pixels while plates work in screen pixels: a nudge of 10
        // at scale 1.5 becomes 15 here and is divided back after placing.
        p.nudge = floating->nudge * p.scale;
        p.fade = floating->fade;
        plate = static_cast<int>(plates_.size());
        plates_.push_back(p);
      }
    }
    groups_.push_back({begin, end, floating, plate});
    begin = end;
  }

  PlacePlates(plates_, dt);
  for (const LabelGroup& g : groups_) {
    if (g.plate < 0) continue;
    const Plate& p = plates_[static_cast<size_t>(g.plate)];
    g.floating->nudge = p.nudge / p.scale; // kept in reference pixels: a resized window keeps the places
    g.floating->fade = p.fade;
    // The whole group moves and fades together, so a plate's text stays on its background. This
    // comes before the overlap test, which must see the final places.
    for (size_t i = g.begin; i < g.end; ++i) {
      labels_[i].rect.min += p.nudge;
      labels_[i].rect.max += p.nudge;
      labels_[i].alpha *= p.fade;
    }
  }

  // Plain labels first as they were made, then the plates: by rank, the farther first
  // (a full order, so no scratch buffer is needed as a stable sort's would be).
  std::sort(groups_.begin(), groups_.end(), [this](const LabelGroup& a, const LabelGroup& b) {
    // The sort moves only the groups, so their plate indices stay right. `begin` differs for each
    // group and settles the remaining ties.
    if ((a.plate < 0) != (b.plate < 0)) return a.plate < 0;
    if (a.plate >= 0) {
      const Plate &pa = plates_[static_cast<size_t>(a.plate)], &pb = plates_[static_cast<size_t>(b.plate)];
      if (pa.rank != pb.rank) return pa.rank < pb.rank;
      if (pa.depth != pb.depth) return pa.depth > pb.depth;
    }
    return a.begin < b.begin;
  });

  placed_.clear();
  for (const LabelGroup& g : groups_) {
    bool clear = true;
    for (size_t i = g.begin; i < g.end && clear; ++i) {
      if (!Drawn(labels_[i])) continue;
      for (const UiNode& n : nodes_)
        if (Overlap(labels_[i].rect, n.rect) && Drawn(n)) {
          clear = false;
          break;
        }
    }
    if (clear)
      placed_.insert(placed_.end(), labels_.begin() + static_cast<std::ptrdiff_t>(g.begin),
                     labels_.begin() + static_cast<std::ptrdiff_t>(g.end));
  }
  // Shifts every interface node's index, so an index into nodes_ taken before this point would be
  // wrong.
  nodes_.insert(nodes_.begin(), placed_.begin(), placed_.end());
}

float UiLayout::LineWidth(const Text& text, int pixelSize) {
  if (!measure_) return -1.0f;
  MeasuredLine& m = measured_[&text];
  // Measures again only when something that affects the width changed. A new entry has pixel size
  // 0, which no caller passes (the smallest is 4), so it is always measured. Comparing the
  // contents also covers a new Text at an old one's address.
  if (m.pixelSize != pixelSize || m.bold != text.bold || m.text != text.text) {
    m.text = text.text;
    m.pixelSize = pixelSize;
    m.bold = text.bold;
    m.width = measure_(text.text, pixelSize, text.bold);
  }
  return m.width;
}

namespace {
float Clamped(float inset, float length) {
  // An inset of 500 on a length of 1080 becomes 360. NaN fails the comparison and gives 0.
  return inset > 0 ? std::min(inset, length / 3.0f) : 0.0f; // NaN too
}
} // namespace

void UiLayout::Build(Engine& engine, Vec2 screenSize, const UiInsets& insets) {
  const double now = engine.time().unscaledTime();
  // The first build has no earlier time and moves nothing; after a long pause the step is capped
  // at 0.1 s, so plates ease on instead of jumping.
  const float dt = lastBuild_ < 0.0 ? 0.0f : std::clamp(static_cast<float>(now - lastBuild_), 0.0f, 0.1f);
  lastBuild_ = now;
  // Texts of scenes gone leave their entries behind: start afresh now and then.
  if (measured_.size() > 512) measured_.clear();
  // y points up, so the bottom inset raises the minimum and the top inset lowers the maximum.
  safeArea_ = {
      {Clamped(insets.left, screenSize.x), Clamped(insets.bottom, screenSize.y)},
      {screenSize.x - Clamped(insets.right, screenSize.x), screenSize.y - Clamped(insets.top, screenSize.y)}};
  nodes_.clear();
  focus_ = -1;
  labels_.clear();
  canvases_.clear();
  stages_.clear();
  SceneManager& scenes = engine.scenes();
  for (int s = 0; s < scenes.sceneCount(); ++s) {
    Scene* scene = scenes.GetSceneAt(s);
    if (scene->unloading() || !scene->awake()) continue;
    for (int r = 0; r < scene->rootCount(); ++r) FindCanvases(*scene->root(r), safeArea_.size());
  }
  // In sort order, the found order kept among equals: a few canvases, sorted in place
  // (std::stable_sort would take a scratch buffer every frame).
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j].sortOrder < canvases_[j - 1].sortOrder; --j)
      std::swap(canvases_[j], canvases_[j - 1]);
  for (size_t c = 0; c < canvases_.size(); ++c) {
    const float k = canvases_[c].referenceScale;
    Transform t{{0, 0}, {k, k}};
    // From here down, rectangles are in reference pixels and the transform turns them into screen
    // pixels: at k = 2, a 1920 by 1080 screen is 960 by 540.
    const UiRect local{{0, 0}, screenSize / k};
    const UiRect safe{safeArea_.min / k, safeArea_.max / k};
    UiNode root;
    // The root has no layout element, so it is neither drawn nor hit.
    root.object = canvases_[c].object;
    root.rect = {{0, 0}, screenSize};
    root.scale = {k, k};
    root.canvas = static_cast<int>(c);
    nodes_.push_back(root);
    GameObject& o = *canvases_[c].object;
    for (int i = 0; i < o.childCount(); ++i)
      LayoutTree(*o.GetChild(i), local, safe, t, 1.0f, static_cast<int>(c), false);
  }
  // Runs after all the canvases, since a label may meet the interface of any of them.
  PlaceLabels(dt);
}

// Adds the object's node, then its children's. Rectangles stay in the canvas's unscaled space;
// scaling lives in the transform, and opacity multiplies on the way down. Once an element is
// screen-placed, its whole subtree goes to the labels.
void UiLayout::LayoutTree(GameObject& object, const UiRect& parentLocal, const UiRect& parentSafe,
                          const Transform& parentT, float alpha, int canvas, bool label) {
  if (!object.activeSelf()) return;
  UiElement* element = object.GetComponent<UiElement>();
  label = label || (element && element->screenPosition);
  Vec2 ownScale{object.localScale().x, object.localScale().y};
  if (auto* anim = object.GetComponent<AnimationSwitch>()) {
    ownScale *= anim->scale();
    alpha *= anim->alpha();
  }
  if (auto* button = object.GetComponent<Button>(); button && button->pressed) ownScale *= 0.94f;

  UiRect local = parentLocal;
  UiRect safe = parentSafe; // stretched and pass-through nodes hand the safe area on
  // Objects without an element scale about the centre of the parent's rectangle.
  Vec2 pivotPoint = parentLocal.center();
  if (element && !element->stretch) {
    // The anchor is a fraction of the safe rectangle. With that 960 wide, anchor x 1, position
    // -20, pivot 1 and width 100, the point is 940 and the element spans 840 to 940.
    Vec2 anchorPoint = parentSafe.min + element->anchor * parentSafe.size();
    Vec2 at = anchorPoint + element->position;
    // A screen-placed element keeps its own offset from the point it follows.
    if (element->screenPosition) at = parentT.Inverse(element->screenPoint) + element->position;
    Vec2 size = element->size;
    // A fitted text keeps to its words: its line's width at the size it draws at, and a
    // pixel to spare so the renderer does not cut it.
    if (auto* text = dynamic_cast<const Text*>(element); text && text->fitToLine && !text->text.empty()) {
      const Vec2 scale = parentT.scale * ownScale;
      // The size the glyphs will really be drawn at, rounded and clamped as the renderer does, so
      // the measured width matches.
      const int px = std::clamp(static_cast<int>(std::lround(text->fontSize * scale.y)), 4, 256);
      const float width = LineWidth(*text, px);
      // Only ever narrows. A line of 119 screen pixels at scale 1.5 gives (119 + 1) / 1.5 = 80
      // local units. The scale test also guards the division.
      if (width >= 0.0f && scale.x > 0.0f) size.x = std::min(size.x, (width + 1.0f) / scale.x);
    }
    local.min = at - element->pivot * size;
    local.max = local.min + size;
    // Children of a placed element are anchored in its own rectangle, not in the screen's safe
    // area.
    safe = local;
    pivotPoint = at;
  } else if (element) {
    pivotPoint = local.min + element->pivot * local.size();
  }

  Transform t;
  t.scale = parentT.scale * ownScale;
  // Chosen so that the pivot stays put on screen. With parent scale 1, pivot 100 and own scale
  // 0.94 the offset is 6, and 6 + 0.94 * 100 is 100 again.
  t.offset = parentT.offset + parentT.scale * pivotPoint * (Vec2(1.0f) - ownScale);

  UiNode node;
  node.object = &object;
  node.layout = element;
  node.rect = {t.Apply(local.min), t.Apply(local.max)};
  // A negative scale mirrors the corners; Contains and Overlap need min below max.
  if (node.rect.min.x > node.rect.max.x) std::swap(node.rect.min.x, node.rect.max.x);
  if (node.rect.min.y > node.rect.max.y) std::swap(node.rect.min.y, node.rect.max.y);
  node.alpha = alpha;
  node.scale = t.scale;
  node.canvas = canvas;
  node.label = label;
  (label ? labels_ : nodes_).push_back(node);
  if (auto* stage = dynamic_cast<const StageView*>(element); stage && stage->shows() && alpha > 0.003f)
    stages_.push_back(stage);

  for (int i = 0; i < object.childCount(); ++i)
    LayoutTree(*object.GetChild(i), local, safe, t, alpha, canvas, label);
}

// Walks from the last drawn node to the first, so the topmost wins. Nodes that take no presses are
// passed over and let the press reach what lies behind.
const UiNode* UiLayout::HitTest(Vec2 point) const {
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    if (!it->layout || it->alpha <= 0.01f || !it->rect.Contains(point)) continue;
    const int n = it->object->componentCount();
    for (int i = 0; i < n; ++i) {
      auto* e = dynamic_cast<UiElement*>(it->object->componentAt(i));
      if (!e || !e->isActiveAndEnabled()) continue;
      if (e->raycastTarget || dynamic_cast<InputField*>(e)) return &*it;
    }
  }
  return nullptr;
}

// Asks only the topmost hit node: if that one has no usable button the answer is null, even with a
// button underneath.
Button* UiLayout::ButtonAt(Vec2 point) const {
  const UiNode* node = HitTest(point);
  if (!node) return nullptr;
  auto* b = node->object->GetComponent<Button>();
  return b && b->isActiveAndEnabled() && b->interactable ? b : nullptr;
}

InputField* UiLayout::InputFieldAt(Vec2 point) const {
  const UiNode* node = HitTest(point);
  if (!node) return nullptr;
  auto* f = node->object->GetComponent<InputField>();
  return f && f->isActiveAndEnabled() ? f : nullptr;
}

// The index holds until the next Build, which resets it. A button whose node is not in the list
// leaves no focus.
void UiLayout::MarkFocus(const Button* button) {
  focus_ = -1;
  if (!button) return;
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].object == &button->gameObject()) focus_ = static_cast<int>(i);
}

} // namespace gl
