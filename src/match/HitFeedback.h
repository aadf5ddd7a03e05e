#pragma once
// How the hits the player is in look: every bump it is in shakes the view and
// flashes a ring at the contact, both scaled by the bump's push; a bot it knocked off
// bursts where it leaves the platform. Told by BumpFeedback (on the player) and
// KnockOffFeedback (on each bot). Picture only: it reads the combat state, changes
// none of it and draws no random number.
#include "platform/scene.h"

class CameraShake;
class EffectPool;

class HitFeedback : public Behaviour {
public:
  CameraShake* shake = nullptr;  // scene: on the main camera
  EffectPool* rings = nullptr;   // scene: the contact rings
  EffectPool* bursts = nullptr;  // scene: the knock-off bursts
  GameObject* player = nullptr;  // scene
  float ringSizePerPush = 0.12f; // a plain bump (push 2) rings at 1.0 of the ring's size
  float minRingSize = 0.8f;
  float maxRingSize = 1.8f;
  float burstSize = 1.6f;

  // A bump the player is in, at its first contact point, pushing `push` (the larger
  // knockback speed of its two sides).
  void PlayerBump(const Vec3& contact, float push);
  // A bot entered a dead volume at `position`; `lastHitter` is who bumped it last.
  void KnockOff(const Vec3& position, const GameObject* lastHitter);
};
