/*
 * Turns SDL events into steering drags, button clicks, text edits and pauses on the Engine.
 * OnEvent sorts the events between the pointer, window, key, text and pad code. A press goes to an
 * input field first, then to the interface, and only then becomes a steering drag; steering_ names
 * the pointer slot that owns the drag, and held_ stands back while it is set. Text gathers in
 * pendingText_ during a poll and is queued by EndPoll, which must run once the poll's events are
 * done. Positions are in drawable pixels with y up.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/sdl/TextShaper.h"
#include "platform/ui.h"

#include <SDL.h>

#include <algorithm>

namespace sdl {

SdlInput::~SdlInput() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

void SdlInput::OnEvent(const SDL_Event& e, const gl::UiLayout& layout, Vec2 windowSize, Vec2 drawable) {
  switch (e.type) {
  case SDL_QUIT:
    engine_.Quit();
    break;
  case SDL_APP_WILLENTERBACKGROUND:
    SetMinimized(true);
    break;
  case SDL_APP_DIDENTERFOREGROUND:
    SetMinimized(false);
    break;
  case SDL_WINDOWEVENT:
    OnWindow(e);
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEMOTION:
  case SDL_MOUSEBUTTONUP:
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP:
    OnPointer(e, layout, windowSize, drawable);
    break;
  case SDL_TEXTINPUT:
    if (InputField* field = focused_.get()) field->composition.clear();
    if (focused_) EditFocused(e.text.text, false);
    break;
  case SDL_TEXTEDITING:
    // An input method's text before it commits: shown in the field, not yet typed.
    if (InputField* field = focused_.get()) field->composition = e.edit.text;
    break;
  case SDL_KEYDOWN: {
    const SDL_Keycode key = e.key.keysym.sym;
    // A focused field takes the key: w, a, s and d type instead of steering, and Escape leaves the
    // field instead of going back. Key releases still reach OnKey, so a direction held before the
    // focus can be let go.
    if (focused_) {
      if (key == SDLK_BACKSPACE)
        EditFocused("", true);
      else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE)
        Focus(nullptr);
      break;
    }
    if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && !e.key.repeat) engine_.input().PressBack();
    OnKey(e, layout, drawable);
    break;
  }
  case SDL_KEYUP:
    OnKey(e, layout, drawable);
    break;
  case SDL_CONTROLLERDEVICEADDED:
  case SDL_CONTROLLERDEVICEREMOVED:
  case SDL_CONTROLLERAXISMOTION:
  case SDL_CONTROLLERBUTTONDOWN:
    OnPad(e, layout, drawable);
    break;
  default:
    break;
  }
}

void SdlInput::OnPointer(const SDL_Event& e, const gl::UiLayout& layout, Vec2 windowSize, Vec2 drawable) {
  // Window units to drawable pixels: a 1280x720 window with a 2560x1440 drawable gives k = 2, and
  // a mouse at (100, 50) lands at (200, 1340) with y up. A window without size keeps k at 1 and
  // avoids the division by zero.
  const Vec2 k = windowSize.x > 0 && windowSize.y > 0 ? drawable / windowSize : Vec2(1.0f);
  auto mouse = [&](int x, int y) {
    return Vec2(static_cast<float>(x) * k.x, drawable.y - static_cast<float>(y) * k.y);
  };
  auto finger = [&](float x, float y) { return Vec2(x * drawable.x, (1.0f - y) * drawable.y); };
  switch (e.type) {
  case SDL_MOUSEBUTTONDOWN:
    // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID; the finger events cover
    // those, and taking both would press twice.
    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
      PointerPressed(true, 0, mouse(e.button.x, e.button.y), layout, drawable);
    break;
  case SDL_MOUSEMOTION:
    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
    if (const int slot = FindPointer(true, 0); slot >= 0)
      PointerMove(slot, mouse(e.motion.x, e.motion.y), layout);
    Hover(mouse(e.motion.x, e.motion.y), layout);
    break;
  case SDL_MOUSEBUTTONUP:
    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
      if (const int slot = FindPointer(true, 0); slot >= 0)
        PointerUp(slot, mouse(e.button.x, e.button.y), layout, drawable);
    break;
  case SDL_FINGERDOWN:
    PointerPressed(false, static_cast<long long>(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y),
                   layout, drawable);
    break;
  case SDL_FINGERMOTION:
    if (const int slot = FindPointer(false, static_cast<long long>(e.tfinger.fingerId)); slot >= 0)
      PointerMove(slot, finger(e.tfinger.x, e.tfinger.y), layout);
    break;
  case SDL_FINGERUP:
    if (const int slot = FindPointer(false, static_cast<long long>(e.tfinger.fingerId)); slot >= 0)
      PointerUp(slot, finger(e.tfinger.x, e.tfinger.y), layout, drawable);
    break;
  default:
    break;
  }
}

void SdlInput::OnWindow(const SDL_Event& e) {
  // Keys let go in another window never come back up here.
  if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) held_.Release(engine_.input());
  if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
    SetMinimized(true);
  else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
           e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
    SetMinimized(false);
}

// Sends at most one edit per call, however many text events came before. Focus also calls this, to
// hand in the edit for the field being left.
void SdlInput::EndPoll() {
  if (!pendingEdit_) return;
  pendingEdit_ = false;
  if (InputField* field = focused_.get()) engine_.QueueTextEdit(field, pendingText_);
}

// Gives the slot of a pointer that is down, or -1. The mouse is one pointer, so its finger number
// is not compared.
int SdlInput::FindPointer(bool mouse, long long finger) const {
  for (size_t i = 0; i < pointers_.size(); ++i) {
    const Pointer& p = pointers_[i];
    if (p.down && p.mouse == mouse && (mouse || p.finger == finger)) return static_cast<int>(i);
  }
  return -1;
}

int SdlInput::FreeSlot() const {
  for (size_t i = 0; i < pointers_.size(); ++i)
    if (!pointers_[i].down) return static_cast<int>(i);
  return -1;
}

void SdlInput::PointerPressed(bool isMouse, long long finger, Vec2 p, const gl::UiLayout& layout,
                              Vec2 drawable) {
  // Down again without an up between: its release went missing (outside the window).
  if (const int stale = FindPointer(isMouse, finger); stale >= 0) PointerUp(stale, p, layout, drawable);
  const int slot = FreeSlot();
  if (slot < 0) return;
  Pointer& pointer = pointers_[static_cast<size_t>(slot)];
  pointer.mouse = isMouse;
  pointer.finger = finger;
  PointerDown(slot, p, layout);
}

// The order of the tests settles who gets the press: a field, then other interface, then steering.
// A press away from the focused field passes null to Focus and so ends the typing.
void SdlInput::PointerDown(int slot, Vec2 p, const gl::UiLayout& layout) {
  Pointer& pointer = pointers_[static_cast<size_t>(slot)];
  pointer.down = true;
  buttonFocus_.Clear(); // the pointer is in use: no focus ring in its way
  InputField* field = layout.InputFieldAt(p);
  if (focused_.get() != field) Focus(field);
  if (field) return;
  if (layout.HitTest(p)) {
    // The UI takes the press: a button is pressed, anything else just stops it there.
    if (Button* b = layout.ButtonAt(p)) {
      pointer.pressed = b;
      pointer.over = true;
      b->pressed = true;
    }
    return;
  }
  if (steering_ >= 0) return; // another pointer steers already
  steering_ = slot;
  dragStart_ = p;
  // held_ forgets its drag without ending it, and the Drag below restarts the gesture at p with no
  // length until the pointer moves.
  held_.Apply(engine_.input(), p, true); // the pointer owns the gesture now
  engine_.input().Drag(p, p);
}

void SdlInput::PointerMove(int slot, Vec2 p, const gl::UiLayout& layout) {
  if (slot == steering_) engine_.input().Drag(p, dragStart_);
  Pointer& pointer = pointers_[static_cast<size_t>(slot)];
  if (Button* b = pointer.pressed.get()) {
    // Sliding off the button shows it released, and sliding back presses it again; no click is
    // decided here.
    pointer.over = layout.ButtonAt(p) == b;
    RefreshPressed(b);
  }
}

void SdlInput::Hover(Vec2 p, const gl::UiLayout& layout) {
  Button* over = layout.ButtonAt(p);
  if (Button* old = hovered_.get(); old && old != over) old->hovered = false;
  hovered_ = over;
  if (over) over->hovered = true;
}

void SdlInput::PointerUp(int slot, Vec2 p, const gl::UiLayout& layout, Vec2 drawable) {
  Pointer& pointer = pointers_[static_cast<size_t>(slot)];
  Button* b = pointer.pressed.get();
  // The slot is cleared after reading b and before RefreshPressed, which would otherwise still
  // count this pointer as holding the button.
  pointer = Pointer{};
  if (b) {
    // A click needs the release on the button that was pressed; letting go elsewhere cancels it.
    if (layout.ButtonAt(p) == b) engine_.QueueClick(b);
    RefreshPressed(b);
  }
  if (slot == steering_) {
    steering_ = -1;
    engine_.input().EndDrag();
    held_.Apply(engine_.input(), drawable, false); // keys still held steer again
  }
}

// Two fingers can hold one button: it stays pressed until the last of them lifts or slides off.
void SdlInput::RefreshPressed(Button* button) {
  bool pressed = false;
  for (const Pointer& p : pointers_)
    if (p.down && p.over && p.pressed.get() == button) pressed = true;
  button->pressed = pressed;
}

void SdlInput::ReleasePointers() {
  if (steering_ >= 0) engine_.input().EndDrag();
  steering_ = -1;
  for (Pointer& p : pointers_) {
    if (Button* b = p.pressed.get()) b->pressed = false;
    p = Pointer{};
  }
}

void SdlInput::Focus(InputField* field) {
  // Stops a call that comes back here out of FocusMoved from changing the focus halfway.
  if (focusing_) return;
  focusing_ = true;
  InputField* old = focused_.get();
  // The entry hands in what it still holds for the field being left (a word a phone's
  // keyboard was composing), so it is the field's last edit.
  if (entry_ && old != field) entry_->FocusMoved(old, field);
  // EndPoll sends to focused_, so it must run while that is still the old field; after the change
  // below the edit would land in the new one.
  if (pendingEdit_) EndPoll();
  if (old) {
    old->focused = false;
    old->composition.clear();
  }
  focused_ = field;
  if (field) {
    field->focused = true;
    pendingText_ = field->text;
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
  focusing_ = false;
}

void SdlInput::FocusField(InputField* field) {
  if (focused_.get() != field) Focus(field);
}

// Replaces the whole pending text instead of adding to it. The returned view shows the text as cut
// to the limit; it points into pendingText_, so it holds only until that changes.
std::string_view SdlInput::EnterText(std::string_view value, std::string_view composition) {
  InputField* field = focused_.get();
  if (!field) return {};
  pendingText_.assign(value);
  // Cut between whole characters, as typed text is.
  if (field->characterLimit > 0 && Utf8Length(pendingText_) > field->characterLimit)
    pendingText_.resize(GraphemePrefix(pendingText_, field->characterLimit));
  pendingEdit_ = true;
  field->composition.assign(composition);
  return pendingText_;
}

void SdlInput::EditFocused(const std::string& appended, bool backspace) {
  InputField* field = focused_.get();
  if (!field) return;
  // The first edit of a poll starts from the field's text; later ones build on pendingText_, which
  // holds what is not queued yet.
  if (!pendingEdit_) pendingText_ = field->text;
  pendingEdit_ = true;
  if (backspace) {
    if (pendingText_.empty()) return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to remove one code point: for "é", bytes
    // C3 A9, cut moves from A9 to C3 and both go.
    size_t cut = pendingText_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(pendingText_[cut]) & 0xC0) == 0x80) --cut;
    pendingText_.erase(cut);
    return;
  }
  pendingText_ += appended;
  // Cut between whole characters: a letter keeps its marks, an emoji its sequence.
  if (field->characterLimit > 0 && Utf8Length(pendingText_) > field->characterLimit)
    pendingText_.resize(GraphemePrefix(pendingText_, field->characterLimit));
}

void SdlInput::SetMinimized(bool minimized) {
  if (minimized == minimized_) return;
  minimized_ = minimized;
  // Let go here too: the window's pause hook does it for every reason, but the input
  // also stands alone (its tests have no window).
  if (minimized) LetGo();
  engine_.SetPaused(PauseReason::Background, minimized);
}

void SdlInput::LetGo() {
  // Drags and presses in progress end with the focus.
  ReleasePointers();
  held_.Release(engine_.input());
}

void SdlInput::OnKey(const SDL_Event& e, const gl::UiLayout& layout, Vec2 drawable) {
  const bool down = e.type == SDL_KEYDOWN;
  switch (e.key.keysym.sym) {
  case SDLK_UP:
  case SDLK_w:
    held_.SetKey(HeldSteering::Up, down);
    break;
  case SDLK_DOWN:
  case SDLK_s:
    held_.SetKey(HeldSteering::Down, down);
    break;
  case SDLK_LEFT:
  case SDLK_a:
    held_.SetKey(HeldSteering::Left, down);
    break;
  case SDLK_RIGHT:
  case SDLK_d:
    held_.SetKey(HeldSteering::Right, down);
    break;
  case SDLK_F11:
    if (down && !e.key.repeat) fullscreenAsked_ = true;
    return;
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    if (!down || e.key.repeat) return;
    if (e.key.keysym.mod & KMOD_ALT)
      fullscreenAsked_ = true;
    else
      PressButton(ButtonShortcut::Play, true, layout, drawable);
    return;
  case SDLK_SPACE:
    if (down && !e.key.repeat) PressButton(ButtonShortcut::Skill, false, layout, drawable);
    return;
  default:
    return;
  }
  // Only direction keys get here. A key repeat sets the same flag again, and Apply sends nothing
  // while the direction stays the same.
  held_.Apply(engine_.input(), drawable, steering_ >= 0);
}

void SdlInput::OnPad(const SDL_Event& e, const gl::UiLayout& layout, Vec2 drawable) {
  switch (e.type) {
  case SDL_CONTROLLERDEVICEADDED:
    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
      // SDL repeats the event for a controller it already opened: keep one handle.
      const bool known = std::find(pads_.begin(), pads_.end(), pad) != pads_.end();
      // Each open adds a reference in SDL, so this close takes back only the extra one.
      if (known)
        SDL_GameControllerClose(pad);
      else
        pads_.push_back(pad);
    }
    return;
  // Here which is an instance id, while for the added event it is a device index; hence the search
  // through the open pads.
  case SDL_CONTROLLERDEVICEREMOVED:
    for (auto it = pads_.begin(); it != pads_.end(); ++it)
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
        SDL_GameControllerClose(*it);
        // erase makes the iterator invalid, so the loop must stop after this.
        pads_.erase(it);
        ReadSticks(drawable); // another pad may still be steering
        break;
      }
    return;
  case SDL_CONTROLLERAXISMOTION:
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
      ReadSticks(drawable);
    return;
  case SDL_CONTROLLERBUTTONDOWN:
    switch (e.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_A:
      PressButton(ButtonShortcut::Skill, true, layout, drawable);
      break;
    case SDL_CONTROLLER_BUTTON_B:
      engine_.input().PressBack();
      break;
    case SDL_CONTROLLER_BUTTON_START:
      PressButton(ButtonShortcut::Play, false, layout, drawable);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      buttonFocus_.Move({0, 1}, layout, drawable);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      buttonFocus_.Move({0, -1}, layout, drawable);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      buttonFocus_.Move({-1, 0}, layout, drawable);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      buttonFocus_.Move({1, 0}, layout, drawable);
      break;
    default:
      break;
    }
    return;
  default:
    return;
  }
}

// Reads the current axes of the open pads instead of the event's value, since one pad returning to
// rest must not stop another that still leans. The first leaning pad wins; with none, the stick is
// set to zero and Apply ends the drag unless a key is held.
void SdlInput::ReadSticks(Vec2 drawable) {
  int x = 0, y = 0;
  for (SDL_GameController* pad : pads_) {
    const int px = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    const int py = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    if (HeldSteering::Leans(px, py)) {
      x = px;
      y = py;
      break;
    }
  }
  held_.SetStick(x, y);
  held_.Apply(engine_.input(), drawable, steering_ >= 0);
}

void SdlInput::PressButton(ButtonShortcut shortcut, bool focusFirst, const gl::UiLayout& layout,
                           Vec2 drawable) {
  Button* b = focusFirst ? buttonFocus_.focused(layout, drawable) : nullptr;
  // Falls back to the shortcut's button when no button has the focus or the focus was not asked
  // for; with neither, nothing is queued.
  if (!b) b = ButtonFocus::WithShortcut(shortcut, layout, drawable);
  if (b) engine_.QueueClick(b);
}

} // namespace sdl
