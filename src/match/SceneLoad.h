#pragma once
// The bootstrap scene's loader: brings the game scene in beside it when created.
#include "match/SceneIndexes.h"
#include "platform/scene.h"

class SceneLoad : public Behaviour {
public:
  bool loadScene = true;
  int indexScene = kGameScene;

  void OnCreate() override;
};
