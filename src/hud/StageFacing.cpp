/*
 * Recovers the turntable's angle about its axis from its rotation relative to rest and swings the
 * view's orbit by hold times its sine.
 */
#include "hud/StageFacing.h"

#include "platform/ui.h"

#include <cmath>

void StageFacing::OnLateUpdate() {
  if (!view || !turntable) return;
  const Quat turn = glm::inverse(rest) * turntable->localRotation();
  const float t = 2.0f * std::atan2(glm::dot(Vec3(turn.x, turn.y, turn.z), axis), turn.w);
  view->orbit = glm::angleAxis(hold * std::sin(t), maths::Normalized(rest * axis));
}
