#pragma once
// Keeps a turning cat on a stage view facing the player most of the time: the
// turntable spins at its own steady rate (the design's turn, which this leaves
// alone), and the view's eye swings a little way with it, so the face lingers in
// front and the back goes by quickly. Seen through the view, a turntable at angle t
// shows at t - hold * sin(t).
#include "platform/maths.h"
#include "platform/scene.h"

class StageView;

class StageFacing : public Behaviour {
public:
  StageView* view = nullptr;       // scene
  GameObject* turntable = nullptr; // scene: a child of the view's anchor
  Quat rest = maths::Identity();   // the turntable's local rotation facing the eye
  Vec3 axis{0.0f, 1.0f, 0.0f};     // the turntable's spin axis, in its own frame
  float hold = 0.85f;              // radians of swing at a quarter turn

  void OnLateUpdate() override;
};
