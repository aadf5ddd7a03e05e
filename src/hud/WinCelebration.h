#pragma once
// A win's celebration on the end screen: bursts of confetti over the winner, one
// after another, while the crown (the player's win decoration) shows. Sits on the
// end screen, so it plays each time the screen opens on a win. Pictures only: the
// confetti is on the view layer and nothing here touches the match.
#include "platform/scene.h"

#include <vector>

class SceneController;
class UiElement;

class WinCelebration : public Behaviour {
public:
  std::vector<GameObject*> bursts; // scene: confetti effects, shown in turn
  float every = 0.45f;             // seconds between two bursts
  // The winner's name plate rises over the crown in the close-up, and back after.
  UiElement* plate = nullptr; // scene
  float plateRise = 56.0f;    // reference pixels

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

protected:
  void OnCreate() override;

private:
  SceneController* scene_ = nullptr;
  float clock_ = 0.0f;
  size_t next_ = 0;
  bool raised_ = false;
};
