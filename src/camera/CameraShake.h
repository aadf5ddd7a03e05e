#pragma once
// A short shake of the drawn view for the bumps the player is in. It turns only the
// camera's viewShake: the camera object keeps the pose CameraController gives it by
// its own rule, and everything that reads that pose (the rig, steering by the
// camera's yaw) is untouched. A stronger bump shakes harder and a little longer.
// No random numbers: the wobble is a fixed sum of waves, so a seeded run stays as it was.
#include "platform/scene.h"

class Camera;

class CameraShake : public Behaviour {
public:
  // Per unit of the bump's push (knockback speed; a plain bump pushes 2, a skill's 7).
  float degreesPerPush = 0.25f;
  float minDegrees = 0.5f; // peak turn of the weakest bump
  float maxDegrees = 1.6f;
  float baseSeconds = 0.2f; // length of the weakest shake
  float secondsPerPush = 0.025f;
  float maxSeconds = 0.4f;

  // Starts a shake for a bump of `push`; a weaker bump during a stronger shake does
  // not cut that one short.
  void Shake(float push);
  bool shaking() const { return left_ > 0; }

  void OnUpdate() override;

protected:
  void OnCreate() override;
  void OnDisable() override;

private:
  Camera* cam_ = nullptr;
  float amplitude_ = 0; // degrees at the start
  float length_ = 0;    // seconds
  float left_ = 0;      // seconds
  float phase_ = 0;     // seconds since the shake began
};
