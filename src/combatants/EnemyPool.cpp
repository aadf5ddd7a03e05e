#include "combatants/EnemyPool.h"

#include "platform/log.h"
#include "platform/physics.h"

#include <algorithm>

namespace {
void SetKinematic(GameObject* bot, bool kinematic) {
  if (auto* body = bot->GetComponent<Rigidbody>()) body->SetKinematic(kinematic);
}
} // namespace

void EnemyPool::GenarateEnemy() {
  if (made_ > 0) return; // the pool is filled once per scene
  if (!enemyTemplate) {
    spdlog::error("pool: no bot template; the pool stays empty");
    return;
  }
  listEnemy.reserve(static_cast<size_t>(limit));
  listUsed.reserve(static_cast<size_t>(limit));
  for (int i = 0; i < limit; ++i) {
    std::unique_ptr<GameObject> copy = enemyTemplate();
    if (!copy) continue;
    // Built inactive: a parked bot needs none of its enable handlers yet.
    copy->SetActive(false);
    SetKinematic(copy.get(), true);
    copy->SetLocalPosition(originPos);
    GameObject* bot = gameObject().AddChild(std::move(copy));
    listEnemy.push_back(bot);
    ++made_;
  }
}

GameObject* EnemyPool::getEnemy() {
  if (listEnemy.empty()) {
    spdlog::error("pool: no free bot to lend ({} in play)", listUsed.size());
    return nullptr;
  }
  GameObject* bot = listEnemy.front();
  SetKinematic(bot, false);
  listUsed.push_back(bot);
  listEnemy.erase(listEnemy.begin());
  bot->SetActive(true);
  return bot;
}

void EnemyPool::Park(GameObject* bot) {
  bot->SetActive(false);
  bot->SetPosition(originPos);
  SetKinematic(bot, true);
  bot->SetParent(&gameObject(), true);
}

void EnemyPool::KillEnemy(GameObject* enemy) {
  auto it = std::find(listUsed.begin(), listUsed.end(), enemy);
  // A bot that is not in play (a second kill-floor contact in the same step) is
  // already parked; lending it twice would break the pool.
  if (it == listUsed.end()) return;
  listUsed.erase(it);
  listEnemy.push_back(enemy);
  Park(enemy);
}

void EnemyPool::KillAllEnemy() {
  for (GameObject* bot : listUsed) {
    bot->SetLocalScale(Vec3(1.0f));
    listEnemy.push_back(bot);
    Park(bot);
  }
  listUsed.clear();
  for (GameObject* bot : listEnemy) {
    bot->SetLocalScale(Vec3(1.0f));
    Park(bot);
  }
}
