#pragma once
// A running match with helpers to thin the field and to place combatants at the
// platform's rim.
#include "MatchFixture.h"

#include "arena/GroundController.h"
#include "arena/MapShapes.h"
#include "combatants/EnemyMovement.h"
#include "combatants/PlayerMovement.h"
#include "platform/physics.h"

class CombatFixture : public MatchFixture {
protected:
  GameObject* Bot(size_t i) const { return pool().listUsed.at(i); }
  EnemyMovement& Brain(GameObject* bot) const { return *bot->GetComponent<EnemyMovement>(); }
  PlayerMovement& Player() const { return *controller()->Player->GetComponent<PlayerMovement>(); }
  GroundController& Ground() const { return *controller()->groundController; }

  // Bots taken back from the end of the field, crediting no one.
  void KeepBots(size_t n) {
    while (pool().listUsed.size() > n) pool().KillEnemy(pool().listUsed.back());
  }
  // Stops the shrinking, so the rim stays where a test measured it.
  void HoldPlatform() { Ground().needScale = false; }

  // World x of the rim on the +x axis of the current map.
  float RimX() const {
    const GroundController& g = Ground();
    const MapShape shape = maps::ShapeAt(controller()->indexMap);
    float lo = 0, hi = 2 * maps::kFloorRadius;
    for (int i = 0; i < 40; ++i) {
      const float mid = 0.5f * (lo + hi);
      (maps::Contains(shape, {mid, 0.0f}) ? lo : hi) = mid;
    }
    return lo * g.MapPlay->localScale().x * g.MapPlay->GetChild(0)->localScale().x;
  }

  static void Place(GameObject* o, const Vec3& position, float yaw = 0) {
    o->SetPosition(position);
    o->SetRotation(maths::Yaw(yaw));
    if (auto* body = o->GetComponent<Rigidbody>()) body->SetVelocity(Vec3(0.0f));
  }

  // Frames until `done` holds, at most `seconds` of game time; whether it held.
  template <class F> bool StepUntil(float seconds, F done) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      Step();
      if (done()) return true;
    }
    return false;
  }
};
