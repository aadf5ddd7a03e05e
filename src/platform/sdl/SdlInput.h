#pragma once
// Window events into the engine: one pointer (the mouse with a button held, or the
// first finger) becomes drag gestures in screen pixels with y up, unless the press
// lands on the UI (a button takes it and is clicked on release over it; an input
// field takes focus); Escape and the Android back key press back; typed text and
// backspace edit the focused input field; minimise and restore set and clear the
// app's background pause; closing the window quits.
//
// Keys and gamepads: arrows/WASD and the left stick steer through the same drag
// gesture (HeldSteering); Space and A fire the skill, Enter and Start play (Enter
// and A press the focused button when there is one), B is back, the d-pad moves the
// button focus; F11 and Alt+Enter ask the window for fullscreen. Controllers are
// opened as they are plugged in.
#include "platform/maths.h"
#include "platform/scene.h"
#include "platform/sdl/ButtonFocus.h"
#include "platform/sdl/HeldSteering.h"

#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;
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
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // `windowSize` is in the event coordinates' units, `drawableSize` in pixels.
  void OnEvent(const SDL_Event& event, const gl::UiLayout& layout, Vec2 windowSize, Vec2 drawableSize);
  // Queues the text edit gathered from this poll's events.
  void EndPoll();

  bool minimized() const { return minimized_; }
  // Ends the drag, the press and the held keys in progress (the app paused, for any reason:
  // the finger or key that was down is not down when it comes back).
  void LetGo();
  InputField* focusedField() const { return focused_.get(); }
  // The button the d-pad focused, while it can still be pressed.
  Button* focusedButton(const gl::UiLayout& layout, Vec2 drawableSize) {
    return buttonFocus_.focused(layout, drawableSize);
  }
  // True once per F11 or Alt+Enter.
  bool TakeFullscreenToggle() {
    const bool asked = fullscreenAsked_;
    fullscreenAsked_ = false;
    return asked;
  }
  int controllerCount() const { return static_cast<int>(pads_.size()); }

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
  ButtonFocus buttonFocus_;
  HeldSteering held_;
  std::vector<_SDL_GameController*> pads_;
  bool fullscreenAsked_ = false;

  void PointerDown(Vec2 p, const gl::UiLayout& layout);
  void PointerMove(Vec2 p, const gl::UiLayout& layout, bool hoverOnly);
  void PointerUp(Vec2 p, const gl::UiLayout& layout);
  void Focus(InputField* field);
  void EditFocused(const std::string& appended, bool backspace);
  void SetMinimized(bool minimized);
  void OnKey(const SDL_Event& e, const gl::UiLayout& layout, Vec2 drawable);
  void OnPad(const SDL_Event& e, const gl::UiLayout& layout, Vec2 drawable);
  // Presses the focused button, else the one with `shortcut`: a click like the mouse's.
  void PressButton(ButtonShortcut shortcut, bool focusFirst, const gl::UiLayout& layout, Vec2 drawable);
};

} // namespace sdl
