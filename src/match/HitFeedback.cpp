/*
 * Turns two combat events into a view shake and pooled effects, and ignores both while inactive or
 * disabled.
 */
#include "match/HitFeedback.h"

#include "camera/CameraShake.h"
#include "match/EffectPool.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <algorithm>

void HitFeedback::PlayerBump(const Vec3& contact, float push) {
  if (!isActiveAndEnabled()) return;
  spdlog::debug("hit feedback: a bump of the player, push {:.2f}, at {:.3f} s", push, engine().time().time());
  if (shake) shake->Shake(push);
  // Push 2 gives 0.76 + 0.24 = 1.0. With the default limits the size stops growing at a push of
  // about 8.67.
  if (rings) rings->Play(contact, std::clamp(0.76f + push * ringSizePerPush, minRingSize, maxRingSize));
}

void HitFeedback::KnockOff(const Vec3& position, const GameObject* lastHitter) {
  if (!isActiveAndEnabled() || !bursts || !player || lastHitter != player) return;
  spdlog::debug("hit feedback: the player knocked a bot off at {:.3f} s", engine().time().time());
  bursts->Play(position, burstSize);
}
