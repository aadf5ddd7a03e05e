/*
 * Compares the player's kill count with the last one seen and starts a countdown when it has
 * grown. While left_ is above 0, each late update derives size, opacity and height from the
 * elapsed time and places the text at the projected top of the player; when the time runs out the
 * text is hidden.
 */
#include "hud/KillPop.h"

#include "hud/LabelSpace.h"
#include "match/Infomation.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

namespace {
// The pop's size over its first moments: from half size up past full, then back.
float PopScale(float t) {
  // Half way up, t = 0.06 gives 0.9; half way back, t = 0.18 gives 1.15.
  if (t < 0.12f) return 0.5f + (1.3f - 0.5f) * (t / 0.12f);
  if (t < 0.24f) return 1.3f - 0.3f * ((t - 0.12f) / 0.12f);
  return 1.0f;
}
} // namespace

void KillPop::OnCreate() {
  if (gameObject().childCount() > 0) {
    textObject_ = gameObject().GetChild(0);
    text_ = textObject_->GetComponent<Text>();
    alpha_ = text_ ? text_->color.w : 1.0f;
    textObject_->SetActive(false);
  }
  record_ = Player ? Player->GetComponent<Infomation>() : nullptr;
  // Starts from the present count, so kills made earlier do not pop.
  if (record_) kills_ = record_->countKill;
  if (!camera && gameObject().scene()) camera = labels::FindCamera(*gameObject().scene());
}

void KillPop::Pop() {
  // A kill during a pop restarts it with the full time.
  left_ = seconds;
  if (textObject_ && !textObject_->activeSelf()) textObject_->SetActive(true);
}

void KillPop::OnLateUpdate() {
  if (!record_ || !text_) return;
  const int kills = record_->countKill;
  if (kills > kills_) Pop();
  kills_ = kills; // a new life starts again from 0
  if (left_ <= 0) return;
  left_ -= engine().time().deltaTime();
  if (left_ <= 0 || !Player->activeInHierarchy() || !camera) {
    left_ = 0;
    textObject_->SetActive(false);
    return;
  }
  const float t = seconds - left_;
  // Quantised, so the few sizes the pop passes through are drawn once and reused.
  const float scale = std::round(PopScale(t) * 8.0f) / 8.0f;
  textObject_->SetLocalScale(Vec3(scale, scale, 1.0f));
  const float fadeFrom = seconds * 0.65f;
  text_->color.w =
      alpha_ * (t < fadeFrom ? 1.0f : std::max(0.0f, 1.0f - (t - fadeFrom) / (seconds - fadeFrom)));
  const float top = 0.5f * Player->lossyScale().y;
  const Vec3 p =
      camera->WorldToScreenPoint(Player->position() + Vec3(0.0f, top, 0.0f), engine().screenSize());
  text_->screenPoint = Vec2(p.x, p.y);
  // Eases out: at half time s is 1 - 0.25 = 0.75, so with the defaults the text sits at 38 + 27 =
  // 65.
  const float s = 1.0f - (1.0f - t / seconds) * (1.0f - t / seconds);
  text_->position = Vec2(0.0f, lift + rise * s);
}
