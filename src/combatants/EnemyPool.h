#pragma once
// All bot objects of the game scene, made once at creation and lent out per fight,
// so no bot is created or destroyed during play.
#include "platform/scene.h"

#include <functional>
#include <memory>
#include <vector>

class EnemyPool : public Behaviour {
public:
  // Scene: builds one bot (EnemyMovement, Infomation, body and the bot child layout).
  std::function<std::unique_ptr<GameObject>()> enemyTemplate;
  int limit = 35;
  Vec3 originPos{-100.0f, -100.0f, -100.0f}; // where idle bots are parked
  std::vector<GameObject*> listEnemy;        // free bots, in pool order
  std::vector<GameObject*> listUsed;         // bots in play, in lending order

  void GenarateEnemy();
  // Lends the first free bot, active and dynamic; null (and a log line) when none is free.
  GameObject* getEnemy();
  void KillEnemy(GameObject* enemy);
  void KillAllEnemy();

  // Bots made so far (35 after creation, never more).
  int madeCount() const { return made_; }

protected:
  void OnCreate() override { GenarateEnemy(); }

private:
  int made_ = 0;
  void Park(GameObject* bot);
};
