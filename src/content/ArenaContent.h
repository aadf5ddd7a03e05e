#pragma once
// The arena under the game manager: one map object per map shape (disc, rounded
// square, hexagon, cross) (scale 10, its
// first child the floor), the point markers (AllPoint: child 0 spawn groups, child
// 1 roaming groups, one group per map), the dead-volume slab and the kill floor.
#include "content/GameSceneConfig.h"

#include <vector>

class GameObject;
class GroundController;
class NavMeshSurface;
class TargetPoint;

struct ArenaParts {
  GameObject* mapGround = nullptr;
  std::vector<GameObject*> maps;
  GameObject* point = nullptr;
  GameObject* allPoint = nullptr;
  TargetPoint* targetPoint = nullptr;
  NavMeshSurface* navSurface = nullptr;
};

ArenaParts BuildArena(GameObject& parent, const GameSceneConfig& config);
