#pragma once
// On the player: tells HitFeedback of every bump with a bot, with how hard it pushes.
// Reads the two records as the contact rules do and changes nothing.
#include "platform/scene.h"

class HitFeedback;
class Infomation;

class BumpFeedback : public Behaviour {
public:
  void OnCollision(const Contact& contact) override;

protected:
  void OnCreate() override;

private:
  HitFeedback* feedback_ = nullptr;
  Infomation* record_ = nullptr;
};
