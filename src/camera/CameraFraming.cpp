/*
 * Works out the drawn view after the rig has its pose and hands it to the camera as an offset,
 * turn, zoom and shift, leaving the object itself unmoved. Each late update finds the aim, tilts
 * and scales the rig's view by the look for the window's shape, then blends towards the winner if
 * the end screen shows. The last aim and the close-up's progress carry over between frames.
 */
#include "camera/CameraFraming.h"

#include "camera/CameraController.h"
#include "hud/CanvasRect.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

void CameraFraming::OnCreate() {
  cam_ = GetComponent<Camera>();
  rig_ = GetComponent<CameraController>();
  scene_ = GetComponentInParent<SceneController>();
  // Looked up once, so closeUpFrame must be set before creation; without a canvas the close-up
  // never starts.
  if (closeUpFrame) canvas_ = closeUpFrame->GetComponentInParent<Canvas>();
}

CameraFraming::Look CameraFraming::LookFor(float aspect) const {
  // The search relies on looks being sorted by rising aspect. An aspect of 1.39 lies halfway
  // between 1.0 and 1.78 and gives pitch 21, distance 0.925 and zoom 0.975.
  if (aspect <= looks.front().aspect) return looks.front();
  for (size_t i = 1; i < looks.size(); ++i) {
    const Look& a = looks[i - 1];
    const Look& b = looks[i];
    if (aspect > b.aspect) continue;
    const float t = (aspect - a.aspect) / std::max(b.aspect - a.aspect, 1e-3f);
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return {aspect, mix(a.pitch, b.pitch), mix(a.distance, b.distance), mix(a.zoom, b.zoom),
            mix(a.lead, b.lead)};
  }
  return looks.back();
}

// The point the rig looks at this step, as its own rule finds it; false while the
// rig holds still (after a loss, or with no bot to frame), which keeps the last.
bool CameraFraming::Aim(Vec3& aim) const {
  if (!rig_ || !scene_) return false;
  if (scene_->isDemo) {
    if (!rig_->demoTarget || !rig_->demoTarget->activeInHierarchy()) return false;
    aim = rig_->demoTarget->localPosition();
    return true;
  }
  if (scene_->isGameOver || !rig_->target) return false;
  aim = rig_->target->localPosition() + (rig_->camView ? rig_->camView->localPosition() : Vec3(0.0f));
  return true;
}

void CameraFraming::OnLateUpdate() {
  if (!cam_) return;
  const Vec2 screen = engine().screenSize();
  if (screen.x <= 0 || screen.y <= 0) return;
  if (Aim(aim_)) aimed_ = true;
  if (!aimed_) return;

  // The play view: about the rig's aim, in the vertical plane of the rig's view.
  const GameObject& self = gameObject();
  const Vec3 eye = self.position();
  const Vec3 toAim = aim_ - eye;
  const float distance = glm::length(toAim);
  const Vec3 flat = maths::Normalized(Vec3(toAim.x, 0.0f, toAim.z));
  // With the aim on the eye, or straight above or below it, there is no yaw to build on, so the
  // camera keeps its previous view values.
  if (distance < 1e-3f || glm::length(flat) < 0.5f) return;
  const Look look = LookFor(screen.x / screen.y);
  const bool demo = scene_ && scene_->isDemo;
  const float rigPitch = std::asin(std::clamp(-toAim.y / distance, -1.0f, 1.0f)) * maths::kRad2Deg;
  const float added = look.pitch * (demo ? demoPitchShare : 1.0f);
  // A rig looking 45 degrees down in a 16:9 window is drawn at 45 + 22 = 67 degrees, or at 56 in
  // the demo, which adds half.
  const float pitch = std::clamp(rigPitch + added, minPitch, maxPitch) * maths::kDeg2Rad;
  const Vec3 along = flat * std::cos(pitch) - maths::kUp * std::sin(pitch);
  const Vec3 pivot = aim_ + flat * (demo ? 0.0f : look.lead);
  Vec3 drawnEye = pivot - along * (distance * look.distance);
  Quat drawnTurn = maths::LookRotation(along);
  float zoom = look.zoom;
  Vec2 shift{0.0f};

  // The winner's close-up: it eases in and holds while the end screen shows.
  const bool won = scene_ && scene_->isWin && scene_->Player && closeUpFrame && canvas_ &&
                   closeUpFrame->gameObject().activeInHierarchy();
  // Unscaled time keeps the move at closeUpSeconds whatever the game's time scale. Once the win no
  // longer holds, progress drops to 0 at once.
  win_ = won ? std::min(1.0f, win_ + engine().time().unscaledDeltaTime() / std::max(closeUpSeconds, 0.01f))
             : 0.0f;
  // Progress above 0 means won held this frame, so the player, frame and canvas used below are not
  // null.
  if (win_ > 0.0f) {
    const Vec2 canvasSize = canvasrect::CanvasSize(*canvas_, screen);
    const canvasrect::Box room = canvasrect::RectInCanvas(closeUpFrame->gameObject(), *canvas_, canvasSize);
    const float k = screen.y / canvasSize.y; // reference pixels to screen pixels
    const Vec2 centre = room.center() * k;
    const float roomHeight = room.size().y * k;
    const float size = scene_->Player->lossyScale().y;
    const float half = std::tan(cam_->fieldOfView * maths::kDeg2Rad * 0.5f) / zoom;
    // Solves for the distance at which the winner takes closeUpFill of the room's height. With
    // size 1, a room half the screen high and half = 0.4, that is 1.35 / (0.85 * 0.5 * 2 * 0.4),
    // about 3.97 units.
    const float away = closeUpHeight * size * screen.y / (closeUpFill * roomHeight * 2.0f * half);
    const float downPitch = closeUpPitch * maths::kDeg2Rad;
    const Vec3 closeAlong = flat * std::cos(downPitch) - maths::kUp * std::sin(downPitch);
    const Vec3 heart = scene_->Player->position() + maths::kUp * (0.12f * size);
    // Smoothstep: starts and ends with no speed, so 0.25 gives about 0.16 and 0.5 gives 0.5.
    const float e = win_ * win_ * (3.0f - 2.0f * win_);
    drawnEye = glm::mix(drawnEye, heart - closeAlong * away, e);
    drawnTurn = glm::slerp(drawnTurn, maths::LookRotation(closeAlong), e);
    shift = Vec2(centre.x / screen.x * 2.0f - 1.0f, centre.y / screen.y * 2.0f - 1.0f) * e;
  }

  cam_->viewOffset = drawnEye - eye;
  // The rig's rotation is divided out, so this turn applied on top of it gives drawnTurn.
  cam_->viewTurn = drawnTurn * glm::inverse(self.rotation());
  cam_->viewZoom = zoom;
  cam_->viewShift = shift;
}
