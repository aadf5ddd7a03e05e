#pragma once
// Rigid-body physics behind the engine (Bullet). One world per scene, stepped by
// the engine's fixed step.
#include "platform/maths.h"
#include "platform/scene.h"

class Scene;

class PhysicsWorld {
public:
  explicit PhysicsWorld(Scene& scene) : scene_(scene) {}
  ~PhysicsWorld();
  // Pushes moved objects to their bodies, simulates `dt` seconds, writes body poses
  // back to their objects and collects the contacts that began.
  void Step(float dt);
  // Calls OnCollision / OnTriggerEnter for the contacts collected by Step().
  void DispatchEvents();

private:
  Scene& scene_;
};
