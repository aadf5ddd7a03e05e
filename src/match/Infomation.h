#pragma once
// The record of one combatant (the player or a bot): size score, kills, speed,
// push strength and resistance, knockback length and the active skill's state.
// Grows the combatant after each credited kill and runs the half-second skill boost.
#include "platform/scene.h"

class GameManager;
class UIManager;

class Infomation : public Behaviour {
public:
  float size = 0;        // size score; a kill adds the victim's size
  int countKill = 0;     // kills credited in this life
  float timeDown = 0;    // seconds a received hit keeps the combatant knocked back
  float normalSpeed = 0; // current forward speed, units per second
  float saveSpeed = 0;   // speed restored when the skill ends
  GameObject* myPose = nullptr;
  float maxTime = 0.4f; // base knockback length, seconds
  bool isDead = false;
  float timeActiveSkill = 0.2f; // seconds left of the running skill
  bool activeSkill = false;
  float originSeed = 1.8f; // base speed, units per second
  float atackPower = 5.0f;
  float inertiaPower = 3.0f;
  float saveAtackPower = 0;
  float saveIneriaPower = 0;
  GameManager* gameManager = nullptr;
  GameObject* funnyEffect = nullptr; // scene: holder of kill-celebration effects
  UIManager* uIManager = nullptr;

  // Boost values while the skill runs, and its length.
  static constexpr float kSkillAttack = 10.0f;
  static constexpr float kSkillInertia = 3.0f;
  static constexpr float kSkillSpeed = 8.0f;
  static constexpr float kSkillSeconds = 0.5f;

  void SkillActive();
  void ReturnToNormalStatus();
  // `newsize` is the killer's new total size (already stored in `size`).
  void UpdateInformation(float newsize);
  void ActiveFunnyEffect();

  // Growth of a combatant whose total size is `newsize` in a fight of `n` bots.
  struct Growth {
    float scale, speed, attack, inertia;
  };
  static Growth GrowthFor(float newsize, float n, float originSpeed);

  void OnStart() override;
  void OnUpdate() override { ReturnToNormalStatus(); }

protected:
  void OnEnable() override;
};
