/*
 * Turns held keys and a stick into one unit direction and hands it to Input as a drag gesture.
 * SetKey and SetStick only store state; nothing reaches Input until Apply runs. sent_ records that
 * a drag begun here is still open, so Apply and Release end only a gesture of their own.
 */
#include "platform/sdl/HeldSteering.h"

#include "platform/input.h"

#include <algorithm>

namespace sdl {

void HeldSteering::SetKey(Key key, bool held) {
  if (held)
    keys_ |= key;
  else
    keys_ &= ~static_cast<unsigned>(key);
}

namespace {
float Norm(int v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }
} // namespace

void HeldSteering::SetStick(int axisX, int axisY) { stick_ = {Norm(axisX), -Norm(axisY)}; }

bool HeldSteering::Leans(int axisX, int axisY) {
  return glm::length(Vec2(Norm(axisX), Norm(axisY))) > kDeadZone;
}

Vec2 HeldSteering::direction() const {
  Vec2 d{0, 0};
  if (keys_ & Right) d.x += 1;
  if (keys_ & Left) d.x -= 1;
  if (keys_ & Up) d.y += 1;
  if (keys_ & Down) d.y -= 1;
  if (d == Vec2(0, 0) && glm::length(stick_) > kDeadZone) d = stick_;
  const float len = glm::length(d);
  return len > 0 ? d / len : Vec2(0, 0);
}

void HeldSteering::Apply(Input& input, Vec2 screen, bool blocked) {
  if (blocked) {
    sent_ = false; // the pointer's drag owns the gesture now
    return;
  }
  const Vec2 d = direction();
  if (d == Vec2(0, 0)) {
    if (sent_) input.EndDrag();
    sent_ = false;
    return;
  }
  // A stick moves a little all the time: only a turn the player would see is sent.
  if (sent_ && glm::dot(d, lastSent_) > 0.99985f) return;
  // On a 1280x720 screen the start is (640, 360) and the radius 180, so holding right drags to
  // (820, 360).
  const Vec2 start = screen * 0.5f;
  const float radius = 0.25f * std::min(screen.x, screen.y);
  input.Drag(start + d * radius, start);
  lastSent_ = d;
  sent_ = true;
}

void HeldSteering::Release(Input& input) {
  keys_ = 0;
  stick_ = {0, 0};
  if (sent_) input.EndDrag();
  sent_ = false;
}

} // namespace sdl
