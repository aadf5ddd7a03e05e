/*
 * Turns drags into a heading and the heading into velocity, frame by frame. A bump with a bot
 * stores the direction and power of the hit and sets playerState to HITTED, and MoveOnDirection
 * then hands the velocity to OnHittedTime until the record's timeDown has passed. DetectGameOver
 * watches for the fall separately and ends the match.
 */
#include "combatants/PlayerMovement.h"

#include "match/AudioController.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

#include <cmath>

void PlayerMovement::InitVarible() {
  rig = GetComponent<Rigidbody>();
  sceneController = GetComponentInParent<SceneController>();
  myInformation = GetComponent<Infomation>();
  gameManager = GetComponentInParent<GameManager>();
  audioController = GetComponentInParent<AudioController>();
  playerState = PlayerState::NORMAL;
  if (sceneController) camera_ = sceneController->cameraObj;
  device_ = &engine().device();
}

void PlayerMovement::RandomMaterial() {
  if (catMesh && gameManager) catMesh->material = gameManager->GetPlayerSkin();
}

void PlayerMovement::On_Drag(const DragGesture& gesture) {
  const Vec2 d = gesture.position - gesture.startPosition;
  // The angle is measured from straight up on the screen, clockwise: a drag to the right, (100,
  // 0), gives 90 degrees, and with a camera yaw of 30 the cat faces 120.
  const float a = std::atan2(d.x, d.y) * maths::kRad2Deg;
  const float cameraYaw = camera_ ? maths::EulerAngles(camera_->rotation()).y : 0.0f;
  gameObject().SetRotation(maths::Yaw(a + cameraYaw));
}

void PlayerMovement::OnUpdate() {
  MoveOnDirection();
  DetectGameOver();
  if (crown && crown->activeSelf()) crown->RotateLocal(maths::kForward, kCrownDegreesPerFrame);
}

void PlayerMovement::MoveOnDirection() {
  if (!rig || !sceneController || !myInformation) return;
  const Vec3 v = rig->velocity();
  if (!sceneController->isPLay || sceneController->isGameOver) {
    // Stops the run but keeps the vertical speed, so a falling cat goes on falling.
    rig->SetVelocity({0.0f, v.y, 0.0f});
    return;
  }
  // A dash overrides the knockback. hittedTime stands still meanwhile, so what is left of the
  // knockback follows after the dash.
  if (playerState == PlayerState::HITTED && !myInformation->activeSkill) {
    OnHittedTime();
    return;
  }
  const Vec3 f = gameObject().forward() * myInformation->normalSpeed;
  rig->SetVelocity({f.x, v.y, f.z});
}

void PlayerMovement::OnHittedTime() {
  hittedTime += engine().time().deltaTime();
  if (hittedTime >= myInformation->timeDown) playerState = PlayerState::NORMAL;
  // With enemyPower 8 and inertiaPower 3 the push is 5, and each frame moves the velocity halfway
  // to it. Both ends of the blend share v.y, so the fall is untouched.
  const float m = enemyPower - myInformation->inertiaPower;
  const Vec3 k = -hitDirection * m;
  const Vec3 v = rig->velocity();
  rig->SetVelocity(maths::Lerp(v, Vec3(k.x, v.y, k.z), 0.5f));
}

void PlayerMovement::DetectGameOver() {
  if (!sceneController || sceneController->isWin || sceneController->isGameOver) return;
  RaycastHit hit;
  if (!Physics::Raycast(scene(), gameObject().localPosition(), {0, -1, 0}, hit, kFallRayLength)) return;
  if (!hit.object || !hit.object->CompareTag(arena::kTagKillFloor)) return;
  if (myInformation) myInformation->isDead = true;
  sceneController->GameOver();
}

void PlayerMovement::Gameover() {
  if (myInformation) myInformation->isDead = true;
}

void PlayerMovement::OnCollision(const Contact& contact) {
  GameObject& other = contact.otherObject();
  if (other.CompareTag(arena::kTagEnemy)) {
    lastEnemy = &other;
    hitDirection = maths::Normalized(other.position() - gameObject().position());
    playerState = PlayerState::HITTED;
    hittedTime = 0;
    if (auto* info = other.GetComponent<Infomation>()) enemyPower = info->atackPower;
    if (myInformation) myInformation->timeActiveSkill = 0;
    if (gameManager && contact.pointCount > 0) gameManager->HitEffect(contact.point(0));
    if (audioController) audioController->PlayOneHit(0, false);
    // Felt as well as heard; the device call touches no game state or random number.
    if (device_) device_->Vibrate(Device::kHitVibrationMs);
  } else if (other.CompareTag(arena::kTagKillFloor)) {
    // Only takes the cat out of play; ending the match is left to DetectGameOver.
    gameObject().SetActive(false);
  }
}

void PlayerMovement::OnTriggerEnter(const Collider& other) {
  if (other.gameObject().CompareTag(arena::kTagDead) && gameManager)
    gameManager->DeadEffect(gameObject().localPosition());
}
