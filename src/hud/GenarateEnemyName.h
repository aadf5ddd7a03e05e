#pragma once
// Makes the fixed set of bot name labels once and hides them before each match.
// Its children are the labels; the game manager gives child i to the i-th bot.
#include "platform/scene.h"

#include <functional>
#include <memory>

class GenarateEnemyName : public Behaviour {
public:
  // Builds one bot label (an object with an EnemyName and the label layout).
  std::function<std::unique_ptr<GameObject>()> EnemyNameTemplate;
  int limit = 30;

  void Genarate();
  // Hides every label.
  void DisActive();

protected:
  void OnCreate() override;
};
