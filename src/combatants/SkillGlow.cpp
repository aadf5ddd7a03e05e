/*
 * Copies the record's activeSkill after the frame's updates and touches the glow only when its
 * state differs.
 */
#include "combatants/SkillGlow.h"

#include "match/Infomation.h"
#include "platform/render.h"

void SkillGlow::OnCreate() { record_ = gameObject().GetComponentInParent<Infomation>(); }

void SkillGlow::OnLateUpdate() {
  if (!record_) return;
  const bool on = record_->activeSkill;
  if (glow && glow->activeSelf() != on) glow->SetActive(on);
  if (trail) trail->emitting = on;
}
