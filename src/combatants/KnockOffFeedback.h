#pragma once
// On a bot: when it enters a dead volume (it left the platform), tells HitFeedback
// who bumped it last, so a knock-off by the player bursts. Changes nothing.
#include "platform/scene.h"

class EnemyMovement;
class HitFeedback;

class KnockOffFeedback : public Behaviour {
public:
  void OnTriggerEnter(const Collider& other) override;

protected:
  void OnCreate() override;

private:
  HitFeedback* feedback_ = nullptr;
  EnemyMovement* movement_ = nullptr;
};
