#include "match/GameManager.h"

#include "combatants/EnemyMovement.h"
#include "combatants/EnemyPool.h"
#include "combatants/TargetPoint.h"
#include "hud/EnemyName.h"
#include "hud/GenarateEnemyName.h"
#include "hud/ListName.h"
#include "hud/UIManager.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"

void GameManager::OnCreate() {
  sceneController = GetComponentInParent<SceneController>();
  uIManager = GetComponentInParent<UIManager>();
  enemyPool = gameObject().GetComponentInChildren<EnemyPool>(/*includeInactive=*/true);
}

void GameManager::getEnemy(int num) {
  if (targetPoint) targetPoint->listPoint.clear();
  if (auto* names = GetComponentInParent<ListName>()) names->ClearName();
  if (genarateEnemyName) genarateEnemyName->DisActive();
  numOfEnemy = num;
  if (uIManager) uIManager->UpdateAlive(num + 1);
  aliveShownFor_ = num; // a pool that lends fewer is corrected at the next frame
  if (!enemyPool || !targetPoint) {
    spdlog::error("game manager: no pool or target points; no bot placed");
    return;
  }
  for (int i = 0; i < numOfEnemy; ++i) {
    GameObject* bot = enemyPool->getEnemy();
    if (!bot) break;
    bot->SetLocalPosition(targetPoint->getRandomTarget());
    if (enemyParent) bot->SetParent(enemyParent, true);
    GameObject* label = enemyName ? enemyName->GetChild(i) : nullptr;
    if (auto* name = label ? label->GetComponent<EnemyName>() : nullptr) {
      name->UpdateNameAndEnemyTarget(bot->GetChild(2));
    } else {
      spdlog::warn("game manager: no name label {} for a bot", i);
    }
    if (auto* movement = bot->GetComponent<EnemyMovement>()) movement->OnStartPlay();
  }
}

// Every bot that leaves play changes the count, credited or not (a bot that falls
// with no hitter remembered credits no one): refreshed here, once per change.
void GameManager::OnUpdate() {
  if (!enemyPool || !uIManager) return;
  const int inPlay = static_cast<int>(enemyPool->listUsed.size());
  if (inPlay == aliveShownFor_) return;
  aliveShownFor_ = inPlay;
  uIManager->UpdateAlive(inPlay + 1);
}

void GameManager::KillAllEnemy() {
  if (enemyPool) enemyPool->KillAllEnemy();
}

GameObject* GameManager::PlayRandomChild(GameObject* holder, const Vec3& localPosition) {
  if (!holder || holder->childCount() == 0) return nullptr;
  GameObject* effect = holder->GetChild(engine().random().Range(0, holder->childCount()));
  effect->SetLocalPosition(localPosition);
  if (auto* particles = effect->GetComponent<ParticleEffect>()) particles->Play();
  return effect;
}

void GameManager::HitEffect(const Vec3& position) {
  GameObject* effect = PlayRandomChild(hitEffect, position);
  if (!effect) return;
  // A bump the player is in bursts twice as big: those are the hits the player feels.
  // The contact point lies on both spheres, so it is on the player's when it is in it.
  bool player = false;
  if (Player && Player->activeInHierarchy()) {
    const auto* sphere = Player->GetComponent<SphereCollider>();
    const float radius = (sphere ? sphere->radius : 0.5f) * Player->lossyScale().x;
    player = glm::length(position - Player->position()) <= radius + kContactSlack;
  }
  effect->SetLocalScale(Vec3(player ? kPlayerHitBurst : 1.0f));
}

void GameManager::SpeedUp(const Vec3& position) { PlayRandomChild(speedUpEffect, position); }

void GameManager::DeadEffect(const Vec3& position) {
  GameObject* holder = deadEffect ? deadEffect->GetChild(0) : nullptr;
  if (!holder) return;
  for (int i = 0; i < holder->childCount(); ++i) {
    GameObject* effect = holder->GetChild(i);
    if (effect->activeSelf()) continue;
    effect->SetPosition(position);
    effect->SetActive(true);
    return;
  }
}

std::shared_ptr<Material> GameManager::RandomOf(const std::vector<std::shared_ptr<Material>>& list) {
  if (list.empty()) return nullptr;
  return list[static_cast<size_t>(engine().random().Range(0, static_cast<int>(list.size())))];
}

std::shared_ptr<Material> GameManager::getRandomMaterialEnemy() { return RandomOf(CatMat); }

std::shared_ptr<Material> GameManager::GetPlayerSkin() {
  if (CatMat.empty()) return nullptr;
  const std::string_view key =
      sceneController ? std::string_view(sceneController->key_skin_player) : std::string_view("player_skin");
  const int index = engine().store().GetInt(key);
  // The carousel only stores indices in range; anything else is stale data.
  if (index < 0 || index >= static_cast<int>(CatMat.size())) {
    spdlog::warn("game manager: stored body skin {} out of range; wearing skin 0", index);
    return CatMat.front();
  }
  return CatMat[static_cast<size_t>(index)];
}

std::shared_ptr<Material> GameManager::RandomMapMaterial() { return RandomOf(MatMap); }
