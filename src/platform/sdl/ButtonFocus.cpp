/*
 * Works out which button has the focus from the layout passed to each call. Clickable is the one
 * test the other methods share, and Move scores the buttons that pass it. The stored focus is
 * tested again by focused() before Move starts from it, so a button that has since been hidden,
 * disabled or covered is never the starting point.
 */
#include "platform/sdl/ButtonFocus.h"

#include "platform/gl/UiLayout.h"
#include "platform/ui.h"

#include <cmath>
#include <limits>

namespace sdl {

Button* ButtonFocus::Clickable(const gl::UiNode& node, const gl::UiLayout& layout, Vec2 screen) {
  if (!node.layout || node.label || node.alpha <= 0.01f) return nullptr;
  auto* button = node.object->GetComponent<Button>();
  if (!button || !button->isActiveAndEnabled() || !button->interactable) return nullptr;
  const Vec2 c = node.rect.center();
  if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return nullptr; // slid off screen
  // What a press at its centre would hit: a panel over it takes the press instead.
  return layout.ButtonAt(c) == button ? button : nullptr;
}

Button* ButtonFocus::WithShortcut(ButtonShortcut shortcut, const gl::UiLayout& layout, Vec2 screen) {
  // The walk runs backwards, so when two clickable buttons carry the same shortcut, the later node
  // wins.
  const auto& nodes = layout.nodes();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (Button* b = Clickable(*it, layout, screen); b && b->shortcut == shortcut) return b;
  return nullptr;
}

Button* ButtonFocus::focused(const gl::UiLayout& layout, Vec2 screen) {
  Button* b = focused_.get();
  if (!b) return nullptr;
  for (const gl::UiNode& node : layout.nodes())
    if (node.object == &b->gameObject()) {
      if (Clickable(node, layout, screen) == b) return b;
      break;
    }
  // The focus is dropped for good: a button that becomes clickable again does not get it back by
  // itself.
  focused_.reset();
  return nullptr;
}

void ButtonFocus::Move(Vec2 direction, const gl::UiLayout& layout, Vec2 screen) {
  Button* from = focused(layout, screen);
  if (!from) {
    Button* first = WithShortcut(ButtonShortcut::Play, layout, screen);
    for (const gl::UiNode& node : layout.nodes())
      if (!first) first = Clickable(node, layout, screen);
    focused_ = first;
    return;
  }
  Vec2 at{0, 0};
  for (const gl::UiNode& node : layout.nodes())
    if (node.object == &from->gameObject()) at = node.rect.center();
  // The nearest button ahead, buttons off the line weighing double.
  Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (const gl::UiNode& node : layout.nodes()) {
    Button* b = Clickable(node, layout, screen);
    if (!b || b == from) continue;
    const Vec2 d = node.rect.center() - at;
    const float along = glm::dot(d, direction);
    if (along <= 1.0f) continue;
    // The distance off the line, for a `direction` of length 1. Going right (1, 0), an offset of
    // (100, 0) scores 100 and one of (60, 30) scores 60 + 2 * 30 = 120, so the straight one wins.
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    const float score = along + 2.0f * across;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  // With nothing ahead the focus stays put; it does not wrap round.
  if (best) focused_ = best;
}

} // namespace sdl
