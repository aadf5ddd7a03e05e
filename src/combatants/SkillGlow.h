#pragma once
// Shows a combatant's skill glow while its skill runs: `glow` is active exactly
// while the combatant record's activeSkill is set. Sits on a child of the
// combatant, so the record is its parent's.
#include "platform/scene.h"

class Infomation;

class SkillGlow : public Behaviour {
public:
  GameObject* glow = nullptr; // scene

  void OnLateUpdate() override;

protected:
  void OnCreate() override;

private:
  Infomation* record_ = nullptr;
};
