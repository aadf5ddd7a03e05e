#include "platform/sdl/SdlInput.h"

#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/sdl/TextShaper.h"
#include "platform/ui.h"

#include <SDL.h>

namespace sdl {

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
    break;
  }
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
  if (minimized) {
    // A drag or press in progress ends with the focus.
    if (dragging_) engine_.input().EndDrag();
    dragging_ = false;
    if (Button* b = pressed_.get()) b->pressed = false;
    pressed_.reset();
    pointerDown_ = false;
    finger_ = -1;
  }
  engine_.PauseApp(minimized);
}

} // namespace sdl
