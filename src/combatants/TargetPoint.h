#pragma once
// Spawn points and roaming points of every arena map. Child i of TargetObj (and of
// GotargetObj) holds the markers of map i; a marker's world position is read at
// each request, so markers that move with the shrinking arena give where they are now.
#include "platform/scene.h"

#include <vector>

class SceneController;

class TargetPoint : public Behaviour {
public:
  SceneController* sceneController = nullptr; // scene: gives indexMap
  GameObject* TargetObj = nullptr;            // scene: spawn-point groups, one per map
  GameObject* GotargetObj = nullptr;          // scene: roaming-point groups, one per map
  std::vector<GameObject*> targetPos;         // spawn points of the current map
  std::vector<GameObject*> goTargetPos;       // roaming points of the current map
  std::vector<int> listPoint;                 // spawn points given out since the last clear
  std::vector<std::vector<GameObject*>> listTargetTranform;
  std::vector<std::vector<GameObject*>> listGoTargetTranform;

  void InitTargetTranform();
  void SetDefaultTargetAndGoTarget();
  // A spawn point not given out since the last clear of listPoint. When every point
  // of the map is taken, a new round starts (logged): points are then shared.
  Vec3 getRandomTarget();
  Vec3 getRandomGotarget();

protected:
  void OnCreate() override { InitTargetTranform(); }
};
