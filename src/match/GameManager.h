#pragma once
// Places the bots of a match or demo fight, returns them to the pool, plays the
// pooled hit / speed / death effects and hands out body and floor materials.
#include "platform/scene.h"

#include <memory>
#include <vector>

class GenarateEnemyName;
class SceneController;
class EnemyPool;
class TargetPoint;
class UIManager;
class Material;

class GameManager : public Behaviour {
public:
  GenarateEnemyName* genarateEnemyName = nullptr; // scene
  SceneController* sceneController = nullptr;     // creation: first among the parents
  EnemyPool* enemyPool = nullptr;                 // creation: first in the own subtree
  GameObject* enemyParent = nullptr;              // scene: its children are the bots in play
  int numOfEnemy = 0;                             // bots placed for the current fight
  GameObject* Player = nullptr;                   // scene
  TargetPoint* targetPoint = nullptr;             // scene
  std::vector<std::shared_ptr<Material>> CatMat;  // scene: body skins
  GameObject* enemyName = nullptr;                // scene: child i labels the i-th bot placed
  UIManager* uIManager = nullptr;                 // creation: first among the parents
  GameObject* hitEffect = nullptr;                // scene: one particle effect per child
  GameObject* speedUpEffect = nullptr;            // scene: one particle effect per child
  GameObject* deadEffect = nullptr;               // scene: its child 0 holds the death effects
  std::vector<std::shared_ptr<Material>> MatMap;  // scene: floor materials

  void getEnemy(int num);
  void KillAllEnemy();
  void HitEffect(const Vec3& position);
  void SpeedUp(const Vec3& position);
  void DeadEffect(const Vec3& position);
  std::shared_ptr<Material> getRandomMaterialEnemy();
  std::shared_ptr<Material> GetPlayerSkin();
  std::shared_ptr<Material> RandomMapMaterial();

  void OnUpdate() override;

protected:
  void OnCreate() override;

private:
  // Bots in play when the alive counter was last set; -1 before the first fight.
  int aliveShownFor_ = -1;
  static constexpr float kPlayerHitBurst = 2.0f; // scale of a hit effect the player is in
  static constexpr float kContactSlack = 0.15f;  // units: how far off the sphere a contact point may lie

  GameObject* PlayRandomChild(GameObject* holder, const Vec3& localPosition);
  std::shared_ptr<Material> RandomOf(const std::vector<std::shared_ptr<Material>>& list);
};
