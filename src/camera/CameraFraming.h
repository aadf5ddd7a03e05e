#pragma once
// How the picture frames what the rig aims at, drawn beside the rig's own pose (the
// camera object keeps the place and yaw the rig's rule gives it, which steering
// reads): a steeper look at the window's shape, so the platform fills the picture
// instead of the sky, a wider one in a portrait window, and after a win a close-up
// of the winner in the room the end screen leaves between its texts and buttons.
// The yaw of the picture is always the rig's, so a drag steers the way it shows.
#include "platform/maths.h"
#include "platform/scene.h"

#include <array>

class Camera;
class Canvas;
class CameraController;
class SceneController;
class UiElement;

class CameraFraming : public Behaviour {
public:
  // The look at a window's shape (width / height): degrees of pitch added to the
  // rig's, the rig's distance to its aim scaled, the field of view's zoom (< 1 widens
  // it) and how far (units) the picture's centre lies ahead of the rig's aim. Between
  // two shapes the look is mixed; beyond the ends it is the end's. Tuned so that at
  // the start of a match the platform fills about nine tenths of the picture on every
  // map (Framing.ThePlatformFills... measures it).
  struct Look {
    float aspect;
    float pitch;
    float distance;
    float zoom;
    float lead;
  };
  std::array<Look, 4> looks{{
      {0.5625f, 28.0f, 1.0f, 0.72f, -2.0f}, // a portrait phone
      {1.0f, 20.0f, 0.95f, 0.9f, -1.0f},    // a square window
      {1.78f, 22.0f, 0.9f, 1.05f, -1.5f},   // 16:9
      {2.22f, 22.0f, 0.9f, 1.25f, -1.5f},   // a tall phone held sideways
  }};
  float demoPitchShare = 0.5f; // behind the lobby the attract fight keeps more of its own look
  float minPitch = 20.0f, maxPitch = 80.0f;

  // The win's close-up, in the room `closeUpFrame` (an element whose parent fills
  // `canvas`) marks on the end screen.
  UiElement* closeUpFrame = nullptr; // scene
  float closeUpPitch = 22.0f;        // degrees down onto the winner
  float closeUpHeight = 1.35f;       // the winner's drawn height (crown too), in its own size
  float closeUpFill = 0.85f;         // share of the room's height the winner takes
  float closeUpSeconds = 0.8f;       // the move from the play view into it

  void OnLateUpdate() override;

protected:
  void OnCreate() override;

private:
  Camera* cam_ = nullptr;
  CameraController* rig_ = nullptr;
  SceneController* scene_ = nullptr;
  Canvas* canvas_ = nullptr;
  Vec3 aim_{0.0f};
  bool aimed_ = false;
  float win_ = 0.0f; // 0 to 1 into the close-up

  Look LookFor(float aspect) const;
  bool Aim(Vec3& aim) const;
};
