/*
 * Places the camera object once per physics step, by DemoMap while the scene is in demo mode and
 * by MoveCamera otherwise. Both set the position first and then turn through LookAt, since the
 * direction depends on where the camera has just been put. SetFieldOfView feeds the follow rule by
 * raising offset, and the swap routine feeds the demo rule by replacing demoTarget.
 */
#include "camera/CameraController.h"

#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/render.h"

void CameraController::OnCreate() {
  // Found at creation too: the match controller asks for the demo swap from its own
  // start step, which may come before this one.
  sceneController = GetComponentInParent<SceneController>();
  cam = GetComponent<Camera>();
}

void CameraController::OnStart() {
  sceneController = GetComponentInParent<SceneController>();
  cam = GetComponent<Camera>();
  SetFieldOfView(kStartFieldOfView);
}

void CameraController::OnPhysicsStep() {
  if (sceneController && sceneController->isDemo) {
    DemoMap();
  } else {
    MoveCamera();
  }
  GameObject& self = gameObject();
  if (self.childCount() > 0) {
    GameObject* stand = self.GetChild(0);
    if (stand->activeSelf() && stand->childCount() > 0)
      stand->GetChild(0)->RotateLocal(maths::kForward, 1.0f);
  }
  // Written every physics step, so a time scale set elsewhere lasts only until the next one;
  // change the timeScale field instead.
  engine().time().SetTimeScale(timeScale);
}

void CameraController::LookAt(const Vec3& point) {
  GameObject& self = gameObject();
  const Vec3 to = point - self.position();
  // A point at the camera itself gives no direction, so the old rotation stays.
  if (glm::length(to) > 1e-6f) self.SetRotation(maths::LookRotation(to, maths::kUp));
}

void CameraController::MoveCamera() {
  if (!target || (sceneController && sceneController->isGameOver)) return;
  GameObject& self = gameObject();
  const Vec3 desired = target->position() + offset;
  const Vec3 position = self.position();
  // Closes a fixed share of the gap, so the camera slows as it nears: at 0.125 a gap of 8 becomes
  // 7, then 6.125.
  self.SetPosition(position + (desired - position) * smoothSpeed);
  LookAt(target->localPosition() + (camView ? camView->localPosition() : Vec3(0.0f)));
}

void CameraController::DemoMap() {
  if (!enemyParent || enemyParent->childCount() == 0) return;
  if (!demoTarget || !demoTarget->activeInHierarchy())
    demoTarget = enemyParent->GetChild(engine().random().Range(0, enemyParent->childCount()));
  // A dead bot that is still active holds the camera where it is until a swap picks another.
  if (auto* info = demoTarget->GetComponent<Infomation>(); info && info->isDead) return;
  GameObject& self = gameObject();
  self.SetPosition(maths::Lerp(self.position(), demoTarget->position() + kDemoOffset, 1.0f));
  LookAt(demoTarget->localPosition());
}

void CameraController::SetFieldOfView(float size) {
  if (cam) cam->fieldOfView = size;
  const auto* info = target ? target->GetComponent<Infomation>() : nullptr;
  const float s = info ? info->size : 0.25f;
  const float d = (s - 0.25f) * 4.0f * 0.25f;
  const float raise = d > 1.0f ? 0.25f : d;
  // Changes offset in place, so raises add up over calls. A target of size 0.25, or one without a
  // record, adds nothing; size 0.5 adds 0.25 each time.
  offset = {offset.x, offset.y + raise, offset.z};
}

void CameraController::ChangeDemoTarget() { StartRoutine(SwapDemotarget(5.0f)); }

RoutineFrame CameraController::SwapDemotarget(float time) {
  // isDemo must be set before the routine starts, or it ends here without ever swapping.
  if (!sceneController || !sceneController->isDemo) co_return;
  co_await WaitSeconds(time);
  while (true) {
    // An empty container keeps the current target until the next swap.
    if (enemyParent && enemyParent->childCount() > 0)
      demoTarget = enemyParent->GetChild(engine().random().Range(0, enemyParent->childCount()));
    if (!sceneController->isDemo) co_return;
    co_await WaitSeconds(time);
  }
}
