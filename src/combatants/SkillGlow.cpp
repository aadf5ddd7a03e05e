#include "combatants/SkillGlow.h"

#include "match/Infomation.h"

void SkillGlow::OnCreate() { record_ = gameObject().GetComponentInParent<Infomation>(); }

void SkillGlow::OnLateUpdate() {
  if (!glow || !record_) return;
  const bool on = record_->activeSkill;
  if (glow->activeSelf() != on) glow->SetActive(on);
}
