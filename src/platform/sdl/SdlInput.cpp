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
  const Vec2 k = windowSize.x > 0 && windowSize.y > 0 ? drawable / windowSize : Vec2(1.0f);
  auto mouse = [&](int x, int y) {
    return Vec2(static_cast<float>(x) * k.x, drawable.y - static_cast<float>(y) * k.y);
  };
  auto finger = [&](float x, float y) { return Vec2(x * drawable.x, (1.0f - y) * drawable.y); };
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
    // Keys let go in another window never come back up here.
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) held_.Release(engine_.input());
    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
      SetMinimized(true);
    else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
             e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
      SetMinimized(false);
    break;
  case SDL_MOUSEBUTTONDOWN:
    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
      PointerDown(mouse(e.button.x, e.button.y), layout);
    break;
  case SDL_MOUSEMOTION:
    if (e.motion.which != SDL_TOUCH_MOUSEID) PointerMove(mouse(e.motion.x, e.motion.y), layout, finger_ >= 0);
    break;
  case SDL_MOUSEBUTTONUP:
    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && finger_ < 0)
      PointerUp(mouse(e.button.x, e.button.y), layout);
    break;
  case SDL_FINGERDOWN:
    if (finger_ < 0 && !pointerDown_) {
      finger_ = static_cast<long long>(e.tfinger.fingerId);
      PointerDown(finger(e.tfinger.x, e.tfinger.y), layout);
    }
    break;
  case SDL_FINGERMOTION:
    if (static_cast<long long>(e.tfinger.fingerId) == finger_)
      PointerMove(finger(e.tfinger.x, e.tfinger.y), layout, false);
    break;
  case SDL_FINGERUP:
    if (static_cast<long long>(e.tfinger.fingerId) == finger_) {
      PointerUp(finger(e.tfinger.x, e.tfinger.y), layout);
      finger_ = -1;
    }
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

void SdlInput::EndPoll() {
  if (!pendingEdit_) return;
  pendingEdit_ = false;
  if (InputField* field = focused_.get()) engine_.QueueTextEdit(field, pendingText_);
}

void SdlInput::PointerDown(Vec2 p, const gl::UiLayout& layout) {
  pointerDown_ = true;
  buttonFocus_.Clear(); // the pointer is in use: no focus ring in its way
  InputField* field = layout.InputFieldAt(p);
  if (focused_.get() != field) Focus(field);
  if (field) return;
  if (const gl::UiNode* hit = layout.HitTest(p)) {
    if (Button* b = layout.ButtonAt(p)) {
      pressed_ = b;
      b->pressed = true;
    }
    (void)hit;
    return;
  }
  dragging_ = true;
  dragStart_ = p;
  engine_.input().Drag(p, p);
}

void SdlInput::PointerMove(Vec2 p, const gl::UiLayout& layout, bool hoverOnly) {
  if (!hoverOnly && dragging_) engine_.input().Drag(p, dragStart_);
  Button* over = layout.ButtonAt(p);
  if (Button* old = hovered_.get(); old && old != over) old->hovered = false;
  hovered_ = over;
  if (over) over->hovered = true;
  if (Button* b = pressed_.get()) b->pressed = over == b;
}

void SdlInput::PointerUp(Vec2 p, const gl::UiLayout& layout) {
  pointerDown_ = false;
  if (Button* b = pressed_.get()) {
    b->pressed = false;
    if (layout.ButtonAt(p) == b) engine_.QueueClick(b);
  }
  pressed_.reset();
  if (dragging_) {
    dragging_ = false;
    engine_.input().EndDrag();
  }
}

void SdlInput::Focus(InputField* field) {
  if (pendingEdit_) EndPoll();
  if (InputField* old = focused_.get()) {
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
}

void SdlInput::EditFocused(const std::string& appended, bool backspace) {
  InputField* field = focused_.get();
  if (!field) return;
  if (!pendingEdit_) pendingText_ = field->text;
  pendingEdit_ = true;
  if (backspace) {
    if (pendingText_.empty()) return;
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
  engine_.SetPaused(PauseReason::Background, minimized);
}

void SdlInput::LetGo() {
  // A drag or press in progress ends with the focus.
  if (dragging_) engine_.input().EndDrag();
  dragging_ = false;
  held_.Release(engine_.input());
  if (Button* b = pressed_.get()) b->pressed = false;
  pressed_.reset();
  pointerDown_ = false;
  finger_ = -1;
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
  held_.Apply(engine_.input(), drawable, dragging_);
}

void SdlInput::OnPad(const SDL_Event& e, const gl::UiLayout& layout, Vec2 drawable) {
  switch (e.type) {
  case SDL_CONTROLLERDEVICEADDED:
    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
      // SDL repeats the event for a controller it already opened: keep one handle.
      const bool known = std::find(pads_.begin(), pads_.end(), pad) != pads_.end();
      if (known)
        SDL_GameControllerClose(pad);
      else
        pads_.push_back(pad);
    }
    return;
  case SDL_CONTROLLERDEVICEREMOVED:
    for (auto it = pads_.begin(); it != pads_.end(); ++it)
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
        SDL_GameControllerClose(*it);
        pads_.erase(it);
        held_.SetStick(0, 0);
        held_.Apply(engine_.input(), drawable, dragging_);
        break;
      }
    return;
  case SDL_CONTROLLERAXISMOTION: {
    if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which);
    if (!pad) return;
    held_.SetStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                   SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    held_.Apply(engine_.input(), drawable, dragging_);
    return;
  }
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

void SdlInput::PressButton(ButtonShortcut shortcut, bool focusFirst, const gl::UiLayout& layout,
                           Vec2 drawable) {
  Button* b = focusFirst ? buttonFocus_.focused(layout, drawable) : nullptr;
  if (!b) b = ButtonFocus::WithShortcut(shortcut, layout, drawable);
  if (b) engine_.QueueClick(b);
}

} // namespace sdl
