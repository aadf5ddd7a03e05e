#pragma once
// A bot's brain: every few seconds it either roams to a random point of the arena or
// chases another combatant along a navigation-mesh path, fires its dash skill at
// close range, reels back when bumped, and dies when its probe finds a dead volume
// below it. The last combatant that bumped it is credited when it hits the kill floor.
#include "combatants/CombatTypes.h"
#include "platform/navmesh.h"
#include "platform/scene.h"
#include "platform/timing.h"

#include <string>

class AudioController;
class Collider;
class GameManager;
class Infomation;
class InitSkinComponent;
class MeshRenderer;
class PlayerMovement;
class Rigidbody;
class SceneController;
class Text;

class EnemyMovement : public Behaviour {
public:
  Vec3 target{0.0f};
  GameObject* objTarget = nullptr;
  Vec3 nextPoint{0.0f};
  NavPath path;
  NavMeshAgent* navAgent = nullptr;
  GameManager* gameManager = nullptr;
  GameObject* myPose = nullptr;
  Rigidbody* myBody = nullptr;
  PlayerMovement* playerMovement = nullptr;
  float lastTimeActiveSkill = 10; // seconds of skill cooldown left
  float timeChangeDirecton = 5;   // seconds between strategy draws
  float speedRotate = 5;
  float deleteLashitObject = 2; // seconds before the last hitter is forgotten
  float lastHitPower = 0;
  float hittedTime = 0;
  float distanceToactiveSkill = 0;
  Vec3 hitDirection{0.0f};
  Infomation* myInfomation = nullptr;
  Strategy strategy = Strategy::STRATEGY_POINT;
  EnemyState enemyState = EnemyState::NORMAL;
  GameObject* lastHitObject = nullptr;
  SceneController* sceneController = nullptr;
  MeshRenderer* enemyMesh = nullptr; // scene
  std::string test;                  // the object's identifier as text
  bool activeSkill = false;
  AudioController* audi = nullptr;
  bool blocked = false;
  NavHit navHit;
  InitSkinComponent* initSkinComponent = nullptr;

  static constexpr float kHitMemorySeconds = 2.5f;
  static constexpr float kSkillCooldown = 10.0f;
  static constexpr float kArriveDistance = 2.0f;

  void OnStartPlay();
  RoutineFrame RandomStrategyCor(float time);
  void RandomStrategy();
  void StartStrategyPoint();
  void StartStrategyObj();
  void MoveDirection();
  void ActiveSkill();
  bool DetectOnHit();
  void ChangeVelocitySmooth(const Vec3& v);
  void RandomMaterial();

  // Contact rules.
  void HandelOnCollision(const Contact& contact);
  void ChangeVelocityByHitted();
  void DeleteLastHitObject();
  void DetectOnNavArea();
  void OnDeadCol(const Collider& collider);
  void IncreasingStrong();

  void OnUpdate() override;
  void OnCollision(const Contact& contact) override;
  void OnTriggerEnter(const Collider& other) override;

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  // The record of the chased combatant and of the last hitter, looked up once per
  // combatant: steering and knockback read them every frame.
  GameObject* targetRecordOf_ = nullptr;
  Infomation* targetRecord_ = nullptr;
  GameObject* hitterRecordOf_ = nullptr;
  Infomation* hitterRecord_ = nullptr;
  static Infomation* RecordOf(GameObject* object, GameObject*& cachedFor, Infomation*& cached);

  bool Dead() const;
  bool Running() const; // a match or the demo is on
  void SetAgentEnabled(bool enabled);
};
