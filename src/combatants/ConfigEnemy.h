#pragma once
// The range the number of bots of a match is drawn from: [min_enemy, max_e).
#include "platform/scene.h"

class ConfigEnemy : public Component {
public:
  int max_e = 13;     // excluded
  int min_enemy = 12; // included

  void SetMaxEnemy(int max) { max_e = max; }
  void SetMinEnemy(int min) { min_enemy = min; }
  void SetMinMaxEenemy(int max, int min) {
    max_e = max;
    min_enemy = min;
  }
};
