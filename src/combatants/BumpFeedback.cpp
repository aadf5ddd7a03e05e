#include "combatants/BumpFeedback.h"

#include "combatants/CombatTypes.h"
#include "match/HitFeedback.h"
#include "match/Infomation.h"
#include "platform/physics.h"

#include <algorithm>

void BumpFeedback::OnCreate() {
  feedback_ = GetComponentInParent<HitFeedback>();
  record_ = GetComponent<Infomation>();
}

void BumpFeedback::OnCollision(const Contact& contact) {
  GameObject& other = contact.otherObject();
  if (!feedback_ || contact.pointCount == 0 || !other.CompareTag(arena::kTagEnemy)) return;
  // The knockback speeds of the two sides (attack less the victim's inertia); the
  // harder one is how hard the bump lands.
  float push = 2.0f;
  if (const auto* bot = other.GetComponent<Infomation>(); bot && record_)
    push = std::max({bot->atackPower - record_->inertiaPower, record_->atackPower - bot->inertiaPower, 0.0f});
  feedback_->PlayerBump(contact.point(0), push);
}
