/*
 * Measures and cuts UTF-8 text, passes edits and clicks to callbacks, and animates interface
 * poses. A trigger records the present pose as the start and the matching state as the goal, and
 * updates then ease between them. Position is written to the element, while scale and alpha stay
 * in the switch for others to read.
 */
#include "platform/ui.h"

#include "platform/engine.h"
#include "platform/log.h"

int Utf8Length(std::string_view text) {
  int n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string Utf8Prefix(std::string_view text, int count) {
  int n = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) {
      // Stopping at the next lead byte keeps the last character whole: a two-byte letter followed
      // by "a", cut to 1, gives 2 bytes.
      if (n == count) break;
      ++n;
    }
  }
  return std::string(text.substr(0, i));
}

void InputField::Edit(std::string value) {
  if (characterLimit > 0 && Utf8Length(value) > characterLimit) value = Utf8Prefix(value, characterLimit);
  // Compared after the cut, so typing past a full field raises no callback.
  if (value == text) return;
  text = std::move(value);
  if (onValueChanged) onValueChanged(text);
}

void Button::Click() {
  if (!interactable || !isActiveAndEnabled() || !onClick) return;
  onClick();
}

void AnimationSwitch::SetTrigger(std::string_view trigger) {
  for (const auto& s : states) {
    if (s.trigger != trigger) continue;
    current_ = s.trigger;
    auto* element = GetComponent<UiElement>();
    fromPosition_ = element ? element->position : Vec2(0);
    toPosition_ = s.position;
    fromScale_ = scale_;
    toScale_ = s.scale;
    fromAlpha_ = alpha_;
    toAlpha_ = s.alpha;
    duration_ = s.duration;
    elapsed_ = 0;
    if (duration_ <= 0) OnUpdate();
    return;
  }
  spdlog::warn("ui: no animation trigger '{}' on '{}'", trigger, gameObject().name());
}

void AnimationSwitch::OnUpdate() {
  // Nothing to play before the first trigger: the element keeps its built pose.
  if (current_.empty() || (elapsed_ >= duration_ && duration_ > 0)) return;
  elapsed_ += engine().time().deltaTime();
  const float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
  const float e = 1.0f - (1.0f - t) * (1.0f - t);
  if (auto* element = GetComponent<UiElement>()) {
    element->position = fromPosition_ + (toPosition_ - fromPosition_) * e;
  }
  scale_ = fromScale_ + (toScale_ - fromScale_) * e;
  alpha_ = fromAlpha_ + (toAlpha_ - fromAlpha_) * e;
  // Equal, positive values mark an instant pose as done: animating() turns false and later updates
  // return early.
  if (duration_ <= 0) elapsed_ = duration_ = 1;
}
