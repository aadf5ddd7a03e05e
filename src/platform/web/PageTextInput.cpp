#include "platform/web/PageTextInput.h"

#include "platform/gl/UiLayout.h"
#include "platform/sdl/FontFiles.h"
#include "platform/sdl/GameWindow.h"
#include "platform/ui.h"
#include "platform/web/TextInputLibrary.h"

#include <emscripten.h>

#include <cmath>

namespace web {
namespace {

PageTextInput* page = nullptr; // the page's one text input, for the element's events

bool OnScreen(const gl::UiRect& r, Vec2 screen) {
  return r.size().x > 0 && r.size().y > 0 && r.max.x > 0 && r.max.y > 0 && r.min.x < screen.x &&
         r.min.y < screen.y;
}

} // namespace

PageTextInput::PageTextInput(sdl::GameWindow& window) : window_(window) {
  page = this;
  if (sdl::SdlInput* input = window_.input()) input->SetTextEntry(this);
  const auto chain = sdl::UiFontChain();
  if (!chain.empty())
    catarena_text_input_font(chain.front().bold ? chain.front().bold : chain.front().regular);
}

PageTextInput::~PageTextInput() {
  if (sdl::SdlInput* input = window_.input()) input->SetTextEntry(nullptr);
  Hide();
  if (page == this) page = nullptr;
}

void PageTextInput::AfterFrame() {
  const gl::UiLayout* layout = window_.layout();
  sdl::SdlInput* input = window_.input();
  if (!layout || !input) return;
  const Vec2 drawable = window_.drawableSize();
  InputField* focused = input->focusedField();

  // The field a tap reaches: on screen, not covered, the focused one before the others.
  const gl::UiNode* target = nullptr;
  InputField* field = nullptr;
  for (const gl::UiNode& node : layout->nodes()) {
    if (!node.layout || node.label || node.alpha <= 0.01f || !OnScreen(node.rect, drawable)) continue;
    auto* f = dynamic_cast<InputField*>(node.layout); // a field lays out its own node
    if (!f || !f->isActiveAndEnabled() || layout->InputFieldAt(node.rect.center()) != f) continue;
    if (field == focused && focused) continue; // the focused one is found: it stays
    target = &node;
    field = f;
  }

  // The field being edited went out of sight (a panel closed over it, the scene went).
  if (focused && focused != field) {
    input->FocusField(nullptr);
    focused = nullptr;
  }
  if (!field) {
    Hide();
    lastFocused_.reset();
    return;
  }
  covered_ = field;

  // CSS pixels per drawable pixel, as the window's pointer events are scaled.
  const Vec2 css = window_.windowSize();
  const double kx = drawable.x > 0 ? css.x / drawable.x : 1.0, ky = drawable.y > 0 ? css.y / drawable.y : 1.0;
  const gl::UiRect& r = target->rect;
  const double h = r.size().y;
  const std::array<double, 6> place{std::round(r.min.x * kx * 10) / 10,
                                    std::round((drawable.y - r.max.y) * ky * 10) / 10,
                                    std::round(r.size().x * kx * 10) / 10,
                                    std::round(h * ky * 10) / 10,
                                    std::round(h * gl::kFieldTextOfHeight * ky * 10) / 10,
                                    std::round(h * gl::kFieldPadOfHeight * kx * 10) / 10};
  if (!shown_ || place != placed_) {
    catarena_text_input_place(place[0], place[1], place[2], place[3], place[4], place[5]);
    placed_ = place;
    shown_ = true;
  }
  if (label_ != field->placeholder) {
    label_ = field->placeholder;
    catarena_text_input_set_label(label_.c_str());
  }
  // While nobody types in it, the element holds the field's text, so a tap starts from it.
  if (!elementFocused_ && value_ != field->text) {
    value_ = field->text;
    catarena_text_input_set_value(value_.c_str());
  }
  // The game's field let go in a way the element did not see (its scene was replaced):
  // the element lets go too, so the keyboard does not type into nothing.
  if (elementFocused_ && !focused) {
    elementFocused_ = false;
    catarena_text_input_blur();
  }
  // A field focused some other way (a click on the canvas before the element lay there)
  // gives the element the focus too, so typed text has somewhere to go.
  if (focused && focused != lastFocused_.get() && !elementFocused_)
    elementFocused_ = catarena_text_input_focus() != 0;
  lastFocused_ = focused;
}

void PageTextInput::Hide() {
  if (!shown_) return;
  shown_ = false;
  elementFocused_ = false;
  covered_.reset();
  catarena_text_input_hide();
}

void PageTextInput::OnFocus(bool focused) {
  sdl::SdlInput* input = window_.input();
  if (!input) return;
  elementFocused_ = focused;
  InputField* field = covered_.get();
  if (focused && !field) {
    // Nothing to edit under it (a frame had not placed it yet): it lets go.
    elementFocused_ = false;
    catarena_text_input_blur();
    return;
  }
  input->FocusField(focused ? field : nullptr);
  lastFocused_ = input->focusedField();
}

void PageTextInput::OnChange(const char* value, const char* composition) {
  sdl::SdlInput* input = window_.input();
  if (!input || !elementFocused_ || !covered_ || input->focusedField() != covered_.get()) return;
  const std::string_view kept = input->EnterText(value, composition);
  // The element holds what the field keeps (a name cut to the field's limit).
  if (composition[0] == '\0' && kept != value) catarena_text_input_set_value(std::string(kept).c_str());
  value_.assign(kept);
}

void PageTextInput::FocusMoved(InputField* from, InputField* to) {
  sdl::SdlInput* input = window_.input();
  if (!input) return;
  if (from && elementFocused_ && from == covered_.get()) {
    // What the element holds as the field is left is its last edit: a word a phone's
    // keyboard was still composing is kept, as the browser itself commits it.
    if (catarena_text_input_read(read_.data(), static_cast<int>(read_.size())) != 0) {
      value_.assign(input->EnterText(read_.data(), ""));
    }
  }
  if (!to && elementFocused_) {
    elementFocused_ = false;
    catarena_text_input_blur();
  }
}

} // namespace web

// The element's events (text_input_library.js).
extern "C" EMSCRIPTEN_KEEPALIVE void catarena_text_input_on_focus(int focused) {
  if (web::page) web::page->OnFocus(focused != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void catarena_text_input_on_change(const char* value,
                                                                   const char* composition) {
  if (web::page && value && composition) web::page->OnChange(value, composition);
}
