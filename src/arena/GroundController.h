#pragma once
// The floating platform: picks a map, a floor size and a floor material for every
// fight, rebuilds the navigation mesh for it, then shrinks the platform (and the
// point markers with it) to 30 % of its width, refreshing the navigation mesh in the
// background every 50 frames.
#include "platform/scene.h"

#include <vector>

class NavMeshSurface;
class SceneController;

class GroundController : public Behaviour {
public:
  NavMeshSurface* navSurface = nullptr; // scene
  GameObject* MapGround = nullptr;      // scene: child i is map i
  std::vector<GameObject*> Map;         // scene: Map[i] is child i of MapGround
  GameObject* MapPlay = nullptr;
  GameObject* AllPoint = nullptr; // scene: point markers; its child 1 holds one group per map
  Vec3 finalSize{3.0f, 1.0f, 3.0f};
  Vec3 reduceSize{0.002f, 0.0f, 0.002f}; // scale removed per physics step
  int count = 100;                       // frames since the last navigation refresh
  int lastMap = -1;
  bool needScale = false;
  SceneController* sceneController = nullptr; // scene
  GameObject* point = nullptr;                // scene: where AllPoint hangs

  static constexpr float kMapScale = 10.0f;
  static constexpr float kFinalScale = 3.0f;
  static constexpr int kRefreshFrames = 50;

  void GetRandomMap(int num);
  void ResetMap();
  void RandomScale(int num);
  void ActiveScale();

  void OnPhysicsStep() override; // the shrink step
  void OnUpdate() override;      // the navigation refresh
};
