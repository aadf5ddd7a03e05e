#pragma once
// The game's camera: trails the player during a match, frames a random bot behind
// the lobby, rises as the player grows, turns the lobby's preview cat, and sets the
// global time scale.
#include "platform/scene.h"
#include "platform/timing.h"

class Camera;
class SceneController;

class CameraController : public Behaviour {
public:
  GameObject* target = nullptr;   // scene: the player
  GameObject* camView = nullptr;  // scene: aim offset, added to the player's local position
  float smoothSpeed = 0.125f;     // share of the gap closed per physics step
  Vec3 offset{0.0f, 6.0f, -6.0f}; // scene: camera position relative to the player
  float timeScale = 1.0f;
  Camera* cam = nullptr;
  SceneController* sceneController = nullptr;
  GameObject* demoTarget = nullptr;
  GameObject* enemyParent = nullptr; // scene: the bot container

  static constexpr float kStartFieldOfView = 40.0f;
  inline static const Vec3 kDemoOffset{-5.0f, 7.0f, -4.0f};

  void SetFieldOfView(float size);
  void ChangeDemoTarget();
  RoutineFrame SwapDemotarget(float time);
  void DemoMap();
  void MoveCamera();

  void OnStart() override;
  void OnPhysicsStep() override;

protected:
  void OnCreate() override;

private:
  void LookAt(const Vec3& point);
};
