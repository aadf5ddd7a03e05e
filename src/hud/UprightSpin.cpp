/*
 * The local rotation is rebuilt from the parent's at every late update, so no error accumulates
 * over frames.
 */
#include "hud/UprightSpin.h"

#include <cmath>

void UprightSpin::OnLateUpdate() {
  GameObject* parent = gameObject().parent();
  if (!parent) return;
  const Quat roll = parent->localRotation();
  const float angle = 2.0f * std::atan2(roll.z, roll.w);
  gameObject().SetLocalRotation(glm::inverse(roll) * glm::angleAxis(angle, maths::kUp));
}
