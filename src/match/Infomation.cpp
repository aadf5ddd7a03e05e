/*
 * Keeps one combatant's stats through a life: OnEnable sets the starting values, UpdateInformation
 * grows them after a kill, and SkillActive swaps in boost values for a short time. While the boost
 * runs, the save fields hold the normal stats and the live fields hold the boost.
 * ReturnToNormalStatus counts the time down each frame and then copies the saved stats back.
 */
#include "match/Infomation.h"

#include "combatants/CombatTypes.h"
#include "combatants/EnemyPool.h"
#include "hud/UIManager.h"
#include "match/GameManager.h"
#include "platform/engine.h"
#include "platform/log.h"

void Infomation::OnStart() {
  myPose = &gameObject();
  gameManager = GetComponentInParent<GameManager>();
  uIManager = GetComponentInParent<UIManager>();
}

void Infomation::OnEnable() {
  gameObject().SetLocalScale(Vec3(1.0f));
  isDead = false;
  atackPower = 5.0f;
  inertiaPower = 3.0f;
  saveAtackPower = 5.0f;
  saveIneriaPower = 3.0f;
  size = 0.25f;
  countKill = 0;
  timeDown = maxTime;
  normalSpeed = originSeed;
  saveSpeed = originSeed;
}

void Infomation::SkillActive() {
  // The live stats are saved before the boost overwrites them, so they must be the normal ones at
  // this point.
  saveAtackPower = atackPower;
  saveIneriaPower = inertiaPower;
  saveSpeed = normalSpeed;
  activeSkill = true;
  timeActiveSkill = kSkillSeconds;
  atackPower = kSkillAttack;
  inertiaPower = kSkillInertia;
  normalSpeed = kSkillSpeed;
}

void Infomation::ReturnToNormalStatus() {
  if (!activeSkill) return;
  timeActiveSkill -= engine().time().deltaTime();
  if (timeActiveSkill >= 0) return;
  activeSkill = false;
  normalSpeed = saveSpeed;
  atackPower = saveAtackPower;
  inertiaPower = saveIneriaPower;
  if (gameManager && myPose) gameManager->SpeedUp(myPose->localPosition());
}

Infomation::Growth Infomation::GrowthFor(float newsize, float n, float originSpeed) {
  // Growth is worked out from the total size, not added to the last result. For size 0.5 among 12
  // bots k is 2: scale 1.5, speed base + 0.25, attack about 5.58, inertia 3.25.
  const float k = newsize * 4.0f;
  Growth g;
  g.scale = (k * 3.0f) / n + 1.0f;
  g.speed = originSpeed + k * (1.5f / n);
  g.attack = (k * 3.5f) / n + 5.0f;
  g.inertia = (k * 1.5f) / n + 3.0f;
  return g;
}

void Infomation::UpdateInformation(float newsize) {
  // A kill before any fight was populated would divide by zero; count one bot then.
  float n = gameManager ? static_cast<float>(gameManager->numOfEnemy) : 0.0f;
  if (n < 1.0f) {
    spdlog::warn("infomation: kill credited with no bots placed; growing as for one bot");
    n = 1.0f;
  }
  const Growth g = GrowthFor(newsize, n, originSeed);
  engine().tweens().ScaleTo(&gameObject(), Vec3(g.scale), 0.5f);
  countKill += 1;
  if (gameObject().CompareTag(arena::kTagPlayer) && uIManager) uIManager->UpdateCoundKill(countKill);
  // A kill during the boost must not cut it short, so the grown stats wait in the save fields
  // until the skill ends.
  if (activeSkill) {
    saveSpeed = g.speed;
    saveAtackPower = g.attack;
    saveIneriaPower = g.inertia;
  } else {
    normalSpeed = g.speed;
    atackPower = g.attack;
    inertiaPower = g.inertia;
  }
  ActiveFunnyEffect();
  if (uIManager && gameManager && gameManager->enemyPool)
    uIManager->UpdateAlive(static_cast<int>(gameManager->enemyPool->listUsed.size()) + 1);
}

void Infomation::ActiveFunnyEffect() {
  if (!funnyEffect || funnyEffect->childCount() == 0) return;
  const int a = engine().random().Range(0, funnyEffect->childCount());
  funnyEffect->GetChild(a)->SetActive(true);
}
