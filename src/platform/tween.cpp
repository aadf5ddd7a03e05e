/*
 * Keeps a list of scale animations and moves them forward by the time passed in. Starting one
 * overwrites a live entry for the same object or appends a new one; advancing writes the scale to
 * the object and packs unfinished entries to the front. Non-positive durations are handled before
 * storing, so the division by duration never meets zero.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

namespace {
float EaseOutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
} // namespace

void Tweens::Replace(Tween t) {
  for (auto& existing : tweens_) {
    // The key is a bare address that a new object may reuse, so the handle must still resolve too.
    if (existing.key == t.key && existing.object.get()) {
      // A punch on top of a running punch keeps the original rest scale.
      if (t.kind == Kind::Punch && existing.kind == Kind::Punch) t.from = existing.from;
      existing = t;
      return;
    }
  }
  tweens_.push_back(t);
}

void Tweens::ScaleTo(GameObject* object, const Vec3& target, float duration) {
  if (!object) return;
  if (duration <= 0) {
    Kill(object);
    object->SetLocalScale(target);
    return;
  }
  Replace({Kind::ScaleTo, object, object, object->localScale(), target, duration, 0.0f, 0});
}

void Tweens::PunchScale(GameObject* object, const Vec3& amount, float duration, int vibrato) {
  if (!object || duration <= 0) return;
  Replace({Kind::Punch, object, object, object->localScale(), amount, duration, 0.0f, std::max(1, vibrato)});
}

void Tweens::Kill(GameObject* object) {
  tweens_.erase(
      std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.key == object; }),
      tweens_.end());
}

bool Tweens::IsTweening(const GameObject* object) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return t.key == object && t.object.get(); });
}

void Tweens::Advance(float dt) {
  size_t write = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween t = tweens_[i];
    GameObject* object = t.object.get();
    if (!object) continue; // destroyed: the tween ends with it
    t.elapsed += dt;
    const float u = std::clamp(t.elapsed / t.duration, 0.0f, 1.0f);
    if (t.kind == Kind::ScaleTo) {
      object->SetLocalScale(maths::Lerp(t.from, t.to, EaseOutQuad(u)));
    } else {
      // Damped oscillation around the rest scale.
      const float wave = std::sin(u * 3.14159265f * static_cast<float>(t.vibrato) * 2.0f + 1.5707963f);
      // The wave starts at its peak, so a punch begins at rest plus the full amount. With vibrato
      // 5 at u = 0.1, wave is about -1 and damp 0.9: rest minus 0.9 of the amount.
      const float damp = 1.0f - u;
      object->SetLocalScale(u >= 1.0f ? t.from : t.from + t.to * (wave * damp));
    }
    if (u < 1.0f) tweens_[write++] = t;
  }
  tweens_.resize(write);
}
