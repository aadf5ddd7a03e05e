#pragma once
// A fixed set of effects, the holder's children (each with a ParticleEffect), played
// in turn: the one played longest ago is reused, so a flurry of hits needs no new
// object and draws no random number.
#include "platform/scene.h"

#include <vector>

class ParticleEffect;

class EffectPool : public Behaviour {
public:
  // Plays the next effect at the world point `at`, `size` times its own size.
  void Play(const Vec3& at, float size = 1.0f);
  int size() const { return static_cast<int>(effects_.size()); }

protected:
  void OnCreate() override;

private:
  std::vector<ParticleEffect*> effects_; // found once
  size_t next_ = 0;
};
