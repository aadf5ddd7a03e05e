/*
 * Turns the gauge's fill into the look of the skill button. OnCreate saves the configured colours
 * and alphas that later states return to or scale from; OnLateUpdate then reads the fill each
 * frame, calling ShowCooling below 1 and ShowReady on the frame it is full again. ShowReady starts
 * a countdown, and the rest of OnLateUpdate animates flash and ring from it.
 */
#include "hud/SkillCooldown.h"

#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

namespace {
// Whole seconds as text without building a string each time.
const char* const kSeconds[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9", "10",
                                "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
// The last index of kSeconds; the two must change together, since larger values are clamped to it.
constexpr int kMostSeconds = 20;
} // namespace

void SkillCooldown::OnCreate() {
  button_ = GetComponent<Button>();
  if (gameObject().childCount() > 0) gauge_ = gameObject().GetChild(0)->GetComponent<Image>();
  if (button_) readyColor_ = button_->color;
  if (gauge_) readyIconColor_ = gauge_->unfilledColor;
  if (auto* controller = GetComponentInParent<SceneController>())
    cooldownSeconds = controller->maxTimeWaitActiveSkill;
  for (Image* part : {readyFlash, readyRing})
    if (part) part->gameObject().SetActive(false);
  if (seconds) seconds->gameObject().SetActive(false);
  if (readyFlash) flashAlpha_ = readyFlash->color.w;
  if (readyRing) ringAlpha_ = readyRing->color.w;
}

void SkillCooldown::ShowCooling(int secondsLeft) {
  if (ready_) {
    ready_ = false;
    if (button_) button_->color = coolingColor;
    if (gauge_) gauge_->unfilledColor = coolingIconColor;
    if (seconds) seconds->gameObject().SetActive(true);
  }
  if (seconds && secondsLeft != shownSeconds_) {
    shownSeconds_ = secondsLeft;
    seconds->text = kSeconds[std::clamp(secondsLeft, 0, kMostSeconds)];
  }
}

void SkillCooldown::ShowReady() {
  ready_ = true;
  // No real count is -1, so the next cooldown writes its first number even if it equals the last
  // one shown.
  shownSeconds_ = -1;
  if (button_) button_->color = readyColor_;
  if (gauge_) gauge_->unfilledColor = readyIconColor_;
  if (seconds) seconds->gameObject().SetActive(false);
  popLeft_ = popSeconds;
  for (Image* part : {readyFlash, readyRing})
    if (part) part->gameObject().SetActive(true);
}

void SkillCooldown::OnLateUpdate() {
  if (!gauge_) return;
  const float dt = engine().time().deltaTime();
  const float fill = gauge_->fillAmount;
  // With 10 s, a fill of 0.25 leaves 7.5 and shows 8. The small subtraction keeps a rounding error
  // such as 3.0000002 from showing 4.
  if (fill < 1.0f) {
    // Rounded up: "1" is the last second, and the number never reads 0 while it cools.
    ShowCooling(std::max(1, static_cast<int>(std::ceil((1.0f - fill) * cooldownSeconds - 1e-3f))));
  } else if (!ready_) {
    ShowReady();
  }
  if (popLeft_ <= 0) return;
  popLeft_ -= dt;
  const float t = std::clamp(1.0f - popLeft_ / popSeconds, 0.0f, 1.0f);
  if (readyRing) {
    // Fast at first: at t = 0.5 the ring is at 1.6 of its final 1.8, while the flash has already
    // faded out.
    const float grow = 1.0f + 0.8f * (1.0f - (1.0f - t) * (1.0f - t));
    readyRing->gameObject().SetLocalScale(Vec3(grow, grow, 1.0f));
    readyRing->color.w = ringAlpha_ * (1.0f - t);
  }
  if (readyFlash) readyFlash->color.w = flashAlpha_ * std::max(0.0f, 1.0f - 2.0f * t);
  if (popLeft_ <= 0)
    for (Image* part : {readyFlash, readyRing})
      if (part) part->gameObject().SetActive(false);
}
