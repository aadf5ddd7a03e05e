#include "camera/CameraShake.h"

#include "platform/engine.h"
#include "platform/render.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTau = 6.2831853f;
}

void CameraShake::OnCreate() { cam_ = GetComponent<Camera>(); }

void CameraShake::OnDisable() {
  left_ = 0;
  if (cam_) cam_->viewShake = Vec3(0.0f);
}

void CameraShake::Shake(float push) {
  const float p = std::max(push, 0.0f);
  const float amplitude = std::clamp(p * degreesPerPush, minDegrees, maxDegrees);
  const float length = std::min(baseSeconds + p * secondsPerPush, maxSeconds);
  // What is left of the running shake against the new one: the stronger wins.
  const float running = length_ > 0 ? amplitude_ * (left_ / length_) * (left_ / length_) : 0.0f;
  if (amplitude < running) return;
  amplitude_ = amplitude;
  length_ = left_ = length;
  phase_ = 0;
}

// Runs before the labels follow their cats (after-update), so plates and picture
// move together in the same frame.
void CameraShake::OnUpdate() {
  if (!cam_ || left_ <= 0) return;
  const float dt = engine().time().deltaTime();
  left_ -= dt;
  phase_ += dt;
  if (left_ <= 0) {
    left_ = 0;
    cam_->viewShake = Vec3(0.0f);
    return;
  }
  // Eases out with the square of the time left; the waves start at a peak, so the
  // first frame after the bump already shows it.
  const float k = left_ / length_;
  const float a = amplitude_ * k * k;
  const float t = phase_;
  const float pitch = 0.7f * std::cos(kTau * 19.0f * t) + 0.3f * std::sin(kTau * 31.0f * t + 1.3f);
  const float yaw = 0.7f * std::cos(kTau * 23.0f * t + 0.6f) + 0.3f * std::sin(kTau * 37.0f * t + 2.1f);
  const float roll = 0.35f * std::sin(kTau * 13.0f * t + 0.4f);
  cam_->viewShake = Vec3(pitch, yaw, roll) * a;
}
