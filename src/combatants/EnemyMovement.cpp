/*
 * Drives a bot by setting its body's velocity and heading, while the navigation agent only plans.
 * OnEnable fetches gameManager and navAgent, which OnStartPlay relies on when it starts the
 * strategy routine. OnUpdate then probes for death and, while a match or the demo runs, steers,
 * ages the last hit and tries the dash. A bump sets enemyState to HITTED, which takes the velocity
 * away from steering until the knockback ends, and lastHitObject carries the credit to
 * IncreasingStrong.
 */
#include "combatants/EnemyMovement.h"

#include "camera/CameraController.h"
#include "combatants/EnemyPool.h"
#include "combatants/PlayerMovement.h"
#include "combatants/TargetPoint.h"
#include "match/AudioController.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "shop/InitSkinComponent.h"

// ------------------------------------------------------------------ lifecycle

void EnemyMovement::OnEnable() {
  lastTimeActiveSkill = kSkillCooldown;
  path.ClearCorners();
  navAgent = GetComponent<NavMeshAgent>();
  myBody = GetComponent<Rigidbody>();
  gameManager = GetComponentInParent<GameManager>();
  audi = GetComponentInParent<AudioController>();
  deleteLashitObject = 2;
  objTarget = nullptr;
  lastHitObject = nullptr;
  timeChangeDirecton = 5;
}

void EnemyMovement::OnDisable() {
  if (navAgent) {
    if (navAgent->isOnNavMesh()) {
      navAgent->ResetPath();
      navAgent->isStopped = true;
    }
    navAgent->SetEnabled(false);
  }
  strategy = Strategy::STRATEGY_POINT;
  enemyState = EnemyState::NORMAL;
  path.ClearCorners();
}

void EnemyMovement::OnStartPlay() {
  if (navAgent) {
    navAgent->SetEnabled(true);
    navAgent->isStopped = false;
    navAgent->updatePosition = false; // a planner only: the body moves the bot
    // With updatePosition off, agent and body are kept together by hand, here and through
    // SetNextPosition in MoveDirection.
    navAgent->Warp(gameObject().position());
  }
  myInfomation = GetComponent<Infomation>();
  myPose = &gameObject();
  enemyState = EnemyState::NORMAL;
  sceneController = GetComponentInParent<SceneController>();
  initSkinComponent = GetComponentInParent<InitSkinComponent>();
  if (gameManager && gameManager->Player)
    playerMovement = gameManager->Player->GetComponent<PlayerMovement>();
  StartRoutine(RandomStrategyCor(timeChangeDirecton));
  RandomMaterial();
  test = std::to_string(gameObject().instanceId());
}

bool EnemyMovement::Dead() const { return myInfomation && myInfomation->isDead; }

// The lookup runs again only when the object changes. A missing record is kept as null and not
// searched for again.
Infomation* EnemyMovement::RecordOf(GameObject* object, GameObject*& cachedFor, Infomation*& cached) {
  if (object != cachedFor) {
    cachedFor = object;
    cached = object ? object->GetComponent<Infomation>() : nullptr;
  }
  return cached;
}

bool EnemyMovement::Running() const {
  return sceneController && (sceneController->isPLay || sceneController->isDemo);
}

void EnemyMovement::SetAgentEnabled(bool enabled) {
  if (navAgent) navAgent->SetEnabled(enabled);
}

// ------------------------------------------------------------------ per frame

void EnemyMovement::OnUpdate() {
  // Comes before the match check, so a bot over a dead volume is marked dead even when nothing is
  // being played.
  DetectOnNavArea();
  if (!Running()) return;
  MoveDirection();
  DeleteLastHitObject();
  ActiveSkill();
}

// Draws at once and again after each wait. The wait is fixed when the routine starts, so a later
// change of timeChangeDirecton does not reach it.
RoutineFrame EnemyMovement::RandomStrategyCor(float time) {
  while (true) {
    if (Dead()) co_return;
    RandomStrategy();
    co_await WaitSeconds(time);
  }
}

void EnemyMovement::RandomStrategy() {
  if (Dead() || !gameManager || !gameManager->enemyPool) return;
  const int a = engine().random().Range(0, 100);
  const int n = gameManager->numOfEnemy;
  const int u = static_cast<int>(gameManager->enemyPool->listUsed.size());
  // Roaming gets rarer as the field thins out: 50 % with everyone left, 30 % with one.
  const int p = (u == n || n <= 1) ? 50 : 50 - ((n - u) * 20) / (n - 1);
  // p is the roaming chance in percent. With n = 12 and u = 6, p = 50 - (6 * 20) / 11 = 50 - 10 =
  // 40, so draws 0 to 39 roam and the rest chase. The n <= 1 case keeps the divisor above zero.
  if (p > a) {
    StartStrategyPoint();
  } else {
    StartStrategyObj();
  }
}

void EnemyMovement::StartStrategyPoint() {
  strategy = Strategy::STRATEGY_POINT;
  if (gameManager && gameManager->targetPoint) target = gameManager->targetPoint->getRandomGotarget();
  blocked = false;
}

// A draw of this bot itself is thrown away and repeated, and a dead bot is swapped for the player
// while the player is active. When 64 draws bring nobody else, the bot roams.
void EnemyMovement::StartStrategyObj() {
  strategy = Strategy::STRATEGY_OBJ;
  if (!gameManager || !gameManager->enemyPool) return;
  const auto& used = gameManager->enemyPool->listUsed;
  GameObject* player = gameManager->Player;
  const bool playerActive = player && player->activeSelf();
  // Bounded: with only this bot in play and no player there is no one else to draw.
  for (int attempt = 0; attempt < 64 && !Dead(); ++attempt) {
    const int u = static_cast<int>(used.size());
    if (u < 2) {
      if (playerActive) {
        objTarget = player;
      } else {
        StartStrategyPoint();
      }
    } else {
      objTarget = used[static_cast<size_t>(engine().random().Range(0, u))];
      auto* info = objTarget->GetComponent<Infomation>();
      if (info && info->isDead && playerActive) objTarget = player;
    }
    if (objTarget != &gameObject()) return;
  }
  StartStrategyPoint();
}

void EnemyMovement::MoveDirection() {
  GameObject& self = gameObject();
  const Vec3 position = self.localPosition();
  // A dead or fallen bot gets no velocity from here, so physics alone carries it down.
  if (Dead() || position.y < -1.0f) {
    if (navAgent && navAgent->isActiveAndEnabled()) navAgent->SetEnabled(false);
    return;
  }
  if (enemyState == EnemyState::HITTED) {
    ChangeVelocityByHitted();
    return;
  }
  const Vec3 world = self.position();
  if (strategy == Strategy::STRATEGY_POINT) {
    const float dist = maths::Distance(position, target);
    blocked = NavMesh::Raycast(scene(), world, target, navHit);
    // The draw may pick a chase, which is why the next test is a separate if: the new strategy is
    // then handled in this same frame.
    if (dist < kArriveDistance || blocked) RandomStrategy();
  }
  if (strategy == Strategy::STRATEGY_OBJ) {
    if (objTarget) blocked = NavMesh::Raycast(scene(), world, objTarget->position(), navHit);
    if (blocked) {
      StartStrategyPoint();
      return;
    }
    if (!objTarget || !objTarget->activeInHierarchy()) return;
    if (auto* info = RecordOf(objTarget, targetRecordOf_, targetRecord_); info && info->isDead) return;
    target = objTarget->position();
  }
  if (!myBody || !myInfomation) return;
  if (navAgent && navAgent->isActiveAndEnabled()) {
    navAgent->CalculatePath(target, path);
    navAgent->SetNextPosition(world);
    if (path.status == NavPathStatus::Complete && path.cornerCount >= 2) {
      // Corner 0 is where the path starts, so corner 1 is the first point to head for. Each frame
      // covers speedRotate * deltaTime of the remaining turn: 5 * 0.02 = 0.1 at 0.02 s. Without a
      // complete path the body's velocity is left as it is.
      nextPoint = path.corner(1);
      const Quat desired = maths::LookRotation({nextPoint.x - position.x, 0.0f, nextPoint.z - position.z});
      self.SetRotation(maths::Slerp(self.rotation(), desired, speedRotate * engine().time().deltaTime()));
      myBody->SetVelocity(self.forward() * myInfomation->normalSpeed);
    }
    return;
  }
  // After a dash: straight ahead, no planning.
  myBody->SetVelocity(self.forward() * myInfomation->normalSpeed);
}

void EnemyMovement::ActiveSkill() {
  lastTimeActiveSkill -= engine().time().deltaTime();
  if (lastTimeActiveSkill > 0) return;
  if (strategy == Strategy::STRATEGY_OBJ && objTarget) {
    const int a = engine().random().Range(0, 150);
    // Against the player every draw passes; against a bot only a = 0 does, one frame in 150 on
    // average. The cooldown stays run out until a dash starts, so a chasing bot tries again each
    // frame.
    if ((a == 0 || objTarget->CompareTag(arena::kTagPlayer)) && DetectOnHit()) {
      const float d = maths::Distance(gameObject().localPosition(), objTarget->localPosition());
      distanceToactiveSkill = d;
      if (d > 0.3f && d <= 3.0f) activeSkill = true;
    }
  }
  if (activeSkill) {
    if (myInfomation) myInfomation->SkillActive();
    activeSkill = false;
    // With the agent off, MoveDirection runs straight along the current heading. Planning resumes
    // when a later knockback ends.
    SetAgentEnabled(false);
    lastTimeActiveSkill = kSkillCooldown;
  }
}

// True when ground or a combatant lies ahead at any distance. Which object was hit is not looked
// at; ActiveSkill measures the distance to its target separately.
bool EnemyMovement::DetectOnHit() {
  RaycastHit hit;
  return Physics::Raycast(scene(), gameObject().position(), gameObject().forward(), hit, Physics::kInfinity,
                          arena::kMaskGroundAndCombatants);
}

void EnemyMovement::ChangeVelocitySmooth(const Vec3& v) {
  if (myBody) myBody->SetVelocity(maths::Lerp(myBody->velocity(), v, 0.5f));
}

void EnemyMovement::RandomMaterial() {
  if (enemyMesh && gameManager) enemyMesh->material = gameManager->getRandomMaterialEnemy();
  GameObject* model = gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
  GameObject* holder = model && model->childCount() > 0 ? model->GetChild(0) : nullptr;
  if (!holder) return;
  const int r = engine().random().Range(0, 100);
  // Draws 0 to 19 show the holder, about one bot in five. Slot i takes a material from list i of
  // listMat and keeps its own when that list is absent or empty.
  if (r > 19) {
    holder->SetActive(false);
    return;
  }
  holder->SetActive(true);
  for (int i = 0; i < holder->childCount(); ++i) {
    GameObject* slot = holder->GetChild(i);
    slot->SetActive(true);
    if (!initSkinComponent || i >= static_cast<int>(initSkinComponent->listMat.size())) continue;
    const auto& mats = initSkinComponent->listMat[static_cast<size_t>(i)];
    if (mats.empty()) continue;
    const auto& material =
        mats[static_cast<size_t>(engine().random().Range(0, static_cast<int>(mats.size())))];
    if (auto* renderer = slot->GetComponentInChildren<MeshRenderer>(true)) renderer->material = material;
  }
}

// ------------------------------------------------------------------ contact rules

void EnemyMovement::OnCollision(const Contact& contact) {
  GameObject& other = contact.otherObject();
  if (other.CompareTag(arena::kTagPlayer) || other.CompareTag(arena::kTagEnemy)) {
    HandelOnCollision(contact);
    if (gameManager && contact.pointCount > 0) gameManager->HitEffect(contact.point(0));
  } else if (other.CompareTag(arena::kTagKillFloor)) {
    // The bot is parked before the credit is given. This order relies on OnDisable leaving
    // lastHitObject and myInfomation alone; clearing them there would lose the killer's growth.
    if (gameManager && gameManager->enemyPool) gameManager->enemyPool->KillEnemy(&gameObject());
    IncreasingStrong();
  }
}

void EnemyMovement::HandelOnCollision(const Contact& contact) {
  GameObject& other = contact.otherObject();
  // Points from this bot toward the other one, so the knockback uses it negated.
  hitDirection = maths::Normalized(other.localPosition() - gameObject().localPosition());
  hittedTime = 0;
  lastHitObject = &other;
  deleteLashitObject = kHitMemorySeconds;
  SetAgentEnabled(false);
  enemyState = EnemyState::HITTED;
  // The power is copied at contact, so a hitter that grows later does not alter this knockback.
  if (auto* info = other.GetComponent<Infomation>()) lastHitPower = info->atackPower;
}

void EnemyMovement::ChangeVelocityByHitted() {
  if (Dead() || enemyState != EnemyState::HITTED || !myInfomation || !myBody) return;
  hittedTime += engine().time().deltaTime();
  // Once the time is up the push below is still applied for this frame; steering takes over in the
  // next one.
  if (hittedTime >= myInfomation->timeDown) {
    enemyState = EnemyState::NORMAL;
    if (!Dead()) SetAgentEnabled(true);
  }
  float m;
  Infomation* hitter = RecordOf(lastHitObject, hitterRecordOf_, hitterRecord_);
  // A dashing hitter ignores inertia: with lastHitPower 8 and inertiaPower 3 the push is 8 while
  // its skill runs and 8 - 3 = 5 otherwise. The flag is read each frame, so the push can change
  // midway. A hitter already forgotten leaves a base of 5 less inertia.
  if (!lastHitObject) {
    m = 5.0f - myInfomation->inertiaPower;
  } else if (hitter && hitter->activeSkill) {
    m = lastHitPower;
  } else {
    m = lastHitPower - myInfomation->inertiaPower;
  }
  const Vec3 k = -hitDirection * m;
  myBody->SetVelocity({k.x, 0.0f, k.z});
}

// Without this limit, a bot that slips off long after a bump would still be credited to whoever
// touched it.
void EnemyMovement::DeleteLastHitObject() {
  deleteLashitObject -= engine().time().deltaTime();
  if (deleteLashitObject < 0) lastHitObject = nullptr;
}

void EnemyMovement::DetectOnNavArea() {
  RaycastHit hit;
  if (!Physics::Raycast(scene(), gameObject().position(), {0, -1, 0}, hit, Physics::kInfinity,
                        arena::kMaskGround))
    return;
  // The dead volume shares the ground layer with the floors, so the mask lets the ray find both
  // and the tag tells them apart.
  if (hit.object && hit.object->CompareTag(arena::kTagDead) && hit.collider) OnDeadCol(*hit.collider);
}

// Marks the record only; the bot stays in play until its kill floor contact parks it. The lookup
// covers a probe that runs before OnStartPlay.
void EnemyMovement::OnDeadCol(const Collider& /*collider*/) {
  if (!myInfomation) myInfomation = GetComponent<Infomation>();
  if (!myInfomation) return;
  const bool wasDead = myInfomation->isDead;
  myInfomation->isDead = true;
  // The probe sees the volume on every frame of the fall; say it once.
  if (!wasDead && !lastHitObject) spdlog::info("{} Enemy kill Itself", test);
}

void EnemyMovement::OnTriggerEnter(const Collider& other) {
  if (other.gameObject().CompareTag(arena::kTagDead) && gameManager)
    gameManager->DeadEffect(gameObject().localPosition());
}

void EnemyMovement::IncreasingStrong() {
  if (!lastHitObject) return;
  auto* killer = lastHitObject->GetComponent<Infomation>();
  if (!killer || !myInfomation) return;
  const float newsize = killer->size + myInfomation->size;
  killer->size = newsize;
  killer->UpdateInformation(newsize);
  if (lastHitObject->CompareTag(arena::kTagPlayer) && gameManager) {
    // Whole-number division: with 5 bots q is 10 / 5 = 2, so a new size of 3 sets the view to 3 *
    // 4 * 2 + 40 = 64. Above 10 bots q is 0 and the view is 40 at any size.
    const int q = gameManager->numOfEnemy > 0 ? 10 / gameManager->numOfEnemy : 0;
    if (sceneController && sceneController->cameraController)
      sceneController->cameraController->SetFieldOfView(newsize * 4.0f * static_cast<float>(q) + 40.0f);
    if (audi) audi->PlayOneHit(3, false);
  }
}
