#pragma once
// The player's cat: drag gestures set its heading, it runs forward at its record's
// speed while a match runs, reels back for a moment (and the phone buzzes) when it
// bumps a bot, and its fall ray ends the match once it drops toward the kill floor.
#include "combatants/CombatTypes.h"
#include "platform/input.h"
#include "platform/scene.h"

class AudioController;
class Device;
class GameManager;
class Infomation;
class MeshRenderer;
class Rigidbody;
class SceneController;

class PlayerMovement : public Behaviour {
public:
  Rigidbody* rig = nullptr;
  GameObject* ballModel = nullptr; // scene
  PlayerState playerState = PlayerState::NORMAL;
  Vec3 hitDirection{0.0f}; // unit vector toward the bot that hit last
  float hittedTime = 0;    // seconds in the current hit state
  SceneController* sceneController = nullptr;
  Infomation* myInformation = nullptr;
  GameObject* lastEnemy = nullptr;
  float enemyPower = 0; // the hitter's attack at the bump
  GameManager* gameManager = nullptr;
  AudioController* audioController = nullptr;
  MeshRenderer* catMesh = nullptr; // scene
  GameObject* crown = nullptr;     // scene

  static constexpr float kFallRayLength = 20.0f;
  static constexpr float kCrownDegreesPerFrame = 2.0f;

  void InitVarible();
  void RandomMaterial();
  void On_Drag(const DragGesture& gesture);
  void MoveOnDirection();
  void DetectGameOver();
  void Gameover();
  void OnHittedTime();

  // The skin is given at the first start step, so a match started from the lobby
  // wears the skin the match start has just stored.
  void OnStart() override { RandomMaterial(); }
  void OnUpdate() override;
  void OnCollision(const Contact& contact) override;
  void OnTriggerEnter(const Collider& other) override;

protected:
  void OnCreate() override { InitVarible(); }

private:
  GameObject* camera_ = nullptr; // whose yaw drags are measured against
  Device* device_ = nullptr;     // buzzes at a bump
};
