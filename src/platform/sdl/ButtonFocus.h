#pragma once
// Buttons without a pointer: the d-pad (or arrow keys in a menu) moves a focus
// between the buttons on screen, and a shortcut key finds the button that carries
// its shortcut. Only a button a mouse could click now counts: active, interactable,
// visible, on screen and not covered by another press target.
#include "platform/maths.h"
#include "platform/scene.h"

class Button;
enum class ButtonShortcut;

namespace gl {
class UiLayout;
struct UiNode;
} // namespace gl

namespace sdl {

class ButtonFocus {
public:
  // The focused button while it can still be clicked, else null (and the focus drops).
  Button* focused(const gl::UiLayout& layout, Vec2 screen);
  // Moves the focus to the nearest clickable button in `direction` (screen, y up); with
  // no focus yet, to the Play button, or the first one on screen.
  void Move(Vec2 direction, const gl::UiLayout& layout, Vec2 screen);
  void Clear() { focused_.reset(); }

  // The clickable button carrying `shortcut`, or null.
  static Button* WithShortcut(ButtonShortcut shortcut, const gl::UiLayout& layout, Vec2 screen);
  // The button of `node` when a click on it would land now, else null.
  static Button* Clickable(const gl::UiNode& node, const gl::UiLayout& layout, Vec2 screen);

private:
  Handle<Button> focused_;
};

} // namespace sdl
