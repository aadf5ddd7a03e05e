#pragma once
// Shows a combatant's dash while its skill runs: `glow` is active and `trail`
// records exactly while the combatant record's activeSkill is set (what the trail
// drew fades out after). Sits on a child of the combatant, so the record is its
// parent's.
#include "platform/scene.h"

class Infomation;
class Trail;

class SkillGlow : public Behaviour {
public:
  GameObject* glow = nullptr; // scene
  Trail* trail = nullptr;     // scene

  void OnLateUpdate() override;

protected:
  void OnCreate() override;

private:
  Infomation* record_ = nullptr;
};
