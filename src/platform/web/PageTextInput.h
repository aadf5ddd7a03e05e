#pragma once
// The page's own text input over the name field (text_input_library.js). A phone opens its
// keyboard only for a real editable element that the person's tap lands on, so the element
// lies, transparent, over the field a tap would reach (the focused one first, else the
// topmost one on screen) before the tap. The tap focuses it and so the field; what it holds
// (its value, and what an input method composes in it) becomes the field's text and
// composition; Enter, a blur or a press elsewhere ends the editing, and the field keeps
// what the element held then. While nobody types, the element mirrors the field's text.
// The desktop keeps SDL's own text events; SDL never sees the element's key presses.
#include "platform/scene.h"
#include "platform/sdl/SdlInput.h"

#include <array>
#include <string>

class InputField;

namespace sdl {
class GameWindow;
}

namespace web {

class PageTextInput final : public sdl::TextEntry {
public:
  // One per page, after the window is attached to the engine (the window must outlive it;
  // it unhooks itself from the window's input as it goes).
  explicit PageTextInput(sdl::GameWindow& window);
  ~PageTextInput() override;
  PageTextInput(const PageTextInput&) = delete;
  PageTextInput& operator=(const PageTextInput&) = delete;

  // After each frame (its layout is what a tap lands on): the element follows the field.
  void AfterFrame();

  // From the element.
  void OnFocus(bool focused);
  void OnChange(const char* value, const char* composition);

  // sdl::TextEntry
  void FocusMoved(InputField* from, InputField* to) override;

private:
  sdl::GameWindow& window_;
  Handle<InputField> covered_; // the field the element lies over
  bool shown_ = false;
  bool elementFocused_ = false;
  Handle<InputField> lastFocused_; // the window input's focus at the last frame
  std::array<double, 6> placed_{}; // x, y, width, height, font size, padding (CSS pixels)
  std::string value_;              // the text the element was last given or gave
  std::string label_;
  std::array<char, 1024> read_{};

  void Hide();
};

} // namespace web
