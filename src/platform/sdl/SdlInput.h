#pragma once
// Window events into the engine: one pointer (the mouse with a button held, or the
// first finger) becomes drag gestures in screen pixels with y up, unless the press
// lands on the UI (a button takes it and is clicked on release over it; an input
// field takes focus); Escape and the Android back key press back; typed text and
// backspace edit the focused input field; minimise and restore pause and resume
// the app; closing the window quits.
#include "platform/maths.h"
#include "platform/scene.h"

#include <string>

union SDL_Event;
class Engine;
class Button;
class InputField;

namespace gl {
class UiLayout;
}

namespace sdl {

class SdlInput {
public:
  explicit SdlInput(Engine& engine) : engine_(engine) {}

  // `windowSize` is in the event coordinates' units, `drawableSize` in pixels.
  void OnEvent(const SDL_Event& event, const gl::UiLayout& layout, Vec2 windowSize, Vec2 drawableSize);
  // Queues the text edit gathered from this poll's events.
  void EndPoll();

  bool minimized() const { return minimized_; }
  InputField* focusedField() const { return focused_.get(); }

private:
  Engine& engine_;
  Handle<Button> pressed_;
  Handle<Button> hovered_;
  Handle<InputField> focused_;
  std::string pendingText_;
  bool pendingEdit_ = false;
  bool pointerDown_ = false;
  bool dragging_ = false;
  long long finger_ = -1;
  Vec2 dragStart_{0, 0};
  bool minimized_ = false;

  void PointerDown(Vec2 p, const gl::UiLayout& layout);
  void PointerMove(Vec2 p, const gl::UiLayout& layout, bool hoverOnly);
  void PointerUp(Vec2 p, const gl::UiLayout& layout);
  void Focus(InputField* field);
  void EditFocused(const std::string& appended, bool backspace);
  void SetMinimized(bool minimized);
};

} // namespace sdl
