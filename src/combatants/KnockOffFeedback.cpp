/*
 * Reports a bot's entry into a dead volume with its world position and last hitter, which is null
 * once EnemyMovement has forgotten it.
 */
#include "combatants/KnockOffFeedback.h"

#include "combatants/CombatTypes.h"
#include "combatants/EnemyMovement.h"
#include "match/HitFeedback.h"
#include "platform/physics.h"

void KnockOffFeedback::OnCreate() {
  feedback_ = GetComponentInParent<HitFeedback>();
  movement_ = GetComponent<EnemyMovement>();
}

void KnockOffFeedback::OnTriggerEnter(const Collider& other) {
  if (!feedback_ || !movement_ || !other.gameObject().CompareTag(arena::kTagDead)) return;
  feedback_->KnockOff(gameObject().position(), movement_->lastHitObject);
}
