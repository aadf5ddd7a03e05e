#pragma once
// Window events into the engine. Every pointer is tracked (each finger, and the mouse
// while its left button is held): the first one that lands outside the UI steers,
// its moves becoming drag gestures in screen pixels with y up; any pointer that lands
// on a button presses it (clicked when it lifts over it), one on an input field gives
// it the focus, and lifting one pointer leaves the others' gestures as they were, so
// one thumb steers while the other fires the skill. Escape and the Android back key
// press back; typed text and backspace edit the focused input field (or a TextEntry
// does, below); minimise and restore set and clear the app's
// background pause; closing the window quits.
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

#include <array>
#include <string>
#include <string_view>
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

// Text typed where SDL does not see it: in a browser, the page's own input element,
// which is what a phone's keyboard, its input methods and autocorrect write into.
class TextEntry {
public:
  virtual ~TextEntry() = default;
  // The focus moves from `from` to `to` (either may be null). Called before `from`'s
  // last edit is sent, so the entry can hand in what it still holds (EnterText).
  virtual void FocusMoved(InputField* from, InputField* to) = 0;
};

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

  // A TextEntry to tell about focus changes (null: none); it must outlive this input.
  void SetTextEntry(TextEntry* entry) { entry_ = entry; }
  // Gives `field` the focus (null: none), as a press on it does.
  void FocusField(InputField* field);
  // The focused field's whole text as a TextEntry holds it, and what an input method is
  // still composing there. Answers the text the field keeps (cut to its limit between
  // whole characters); without a focused field nothing changes and it answers "".
  std::string_view EnterText(std::string_view value, std::string_view composition);

  static constexpr int kMaxPointers = 10; // fingers beyond this many are ignored

private:
  // A pointer that is down: a finger, or the mouse with its left button held.
  struct Pointer {
    bool down = false;
    bool mouse = false;
    long long finger = 0;
    Handle<Button> pressed; // the button it landed on
    bool over = false;      // it is over that button now
  };

  Engine& engine_;
  Handle<Button> hovered_;
  Handle<InputField> focused_;
  TextEntry* entry_ = nullptr;
  bool focusing_ = false; // inside Focus: a TextEntry's call back changes nothing
  std::string pendingText_;
  bool pendingEdit_ = false;
  std::array<Pointer, kMaxPointers> pointers_;
  int steering_ = -1; // the pointer whose moves are the drag, or -1
  Vec2 dragStart_{0, 0};
  bool minimized_ = false;
  ButtonFocus buttonFocus_;
  HeldSteering held_;
  std::vector<_SDL_GameController*> pads_;
  bool fullscreenAsked_ = false;

  // The pointer slot of a finger or the mouse (-1: not down); FreeSlot gives an unused one.
  int FindPointer(bool mouse, long long finger) const;
  int FreeSlot() const;
  // A finger (or the mouse) went down: it takes a free slot.
  void PointerPressed(bool isMouse, long long finger, Vec2 p, const gl::UiLayout& layout, Vec2 drawable);
  void PointerDown(int slot, Vec2 p, const gl::UiLayout& layout);
  void PointerMove(int slot, Vec2 p, const gl::UiLayout& layout);
  void PointerUp(int slot, Vec2 p, const gl::UiLayout& layout, Vec2 drawable);
  void Hover(Vec2 p, const gl::UiLayout& layout);
  // A button shows pressed while some pointer that landed on it is over it.
  void RefreshPressed(Button* button);
  void ReleasePointers();
  // The stick of the first pad that leans past the dead zone steers.
  void ReadSticks(Vec2 drawable);
  void Focus(InputField* field);
  void EditFocused(const std::string& appended, bool backspace);
  void SetMinimized(bool minimized);
  void OnWindow(const SDL_Event& e); // focus, minimised and restored
  // Mouse and finger events, from window coordinates to drawable pixels (y up).
  void OnPointer(const SDL_Event& e, const gl::UiLayout& layout, Vec2 windowSize, Vec2 drawable);
  void OnKey(const SDL_Event& e, const gl::UiLayout& layout, Vec2 drawable);
  void OnPad(const SDL_Event& e, const gl::UiLayout& layout, Vec2 drawable);
  // Presses the focused button, else the one with `shortcut`: a click like the mouse's.
  void PressButton(ButtonShortcut shortcut, bool focusFirst, const gl::UiLayout& layout, Vec2 drawable);
};

} // namespace sdl
