/*
 * On a win, raises the name plate once and starts the bursts on a schedule kept in clock_ and
 * next_. OnEnable rewinds the schedule and OnDisable undoes the raise.
 */
#include "hud/WinCelebration.h"

#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/ui.h"

void WinCelebration::OnCreate() { scene_ = GetComponentInParent<SceneController>(); }

void WinCelebration::OnEnable() {
  clock_ = 0.0f;
  next_ = 0;
}

void WinCelebration::OnDisable() {
  if (raised_ && plate) plate->position.y -= plateRise;
  raised_ = false;
}

void WinCelebration::OnUpdate() {
  if (!scene_ || !scene_->isWin) return;
  if (plate && !raised_) {
    plate->position.y += plateRise;
    raised_ = true;
  }
  if (next_ >= bursts.size()) return;
  clock_ += engine().time().unscaledDeltaTime();
  // Burst n is due at n * every seconds: 0, 0.45, 0.9. A long frame may start several.
  while (next_ < bursts.size() && clock_ >= every * static_cast<float>(next_)) {
    if (GameObject* burst = bursts[next_]) {
      burst->SetActive(false);
      burst->SetActive(true); // an effect shown by activation starts on its own
    }
    ++next_;
  }
}
