#pragma once
// How the skill button reads at a glance, from what its gauge shows: while the
// skill cools down the button turns a dark slate under the filling icon and counts
// the whole seconds left; when the gauge fills it turns bright again and pops (it
// flashes white and a ring spreads from it). Picture only: the gauge is set by
// UIManager and the cooldown kept by the match controller.
//
// Layout: on the skill button, whose child 0 is the gauge (Image); `seconds`,
// `readyFlash` and `readyRing` are later children of it.
#include "platform/scene.h"

class Button;
class Image;
class Text;

class SkillCooldown : public Behaviour {
public:
  Text* seconds = nullptr;     // scene: the seconds left
  Image* readyFlash = nullptr; // scene: the flash of the ready pop, over the button
  Image* readyRing = nullptr;  // scene: the ring of the ready pop
  float cooldownSeconds = 10;  // the match controller's, when there is one
  Vec4 coolingColor{0.24f, 0.22f, 0.33f, 0.92f};
  Vec4 coolingIconColor{0.62f, 0.62f, 0.74f, 0.6f}; // the part of the icon not yet filled
  float popSeconds = 0.45f;

  bool ready() const { return ready_; }

  void OnLateUpdate() override;

protected:
  void OnCreate() override;

private:
  Button* button_ = nullptr;
  Image* gauge_ = nullptr;
  Vec4 readyColor_{1.0f};
  Vec4 readyIconColor_{0.0f};
  bool ready_ = true; // what the button shows now
  int shownSeconds_ = -1;
  float popLeft_ = 0;
  float flashAlpha_ = 1, ringAlpha_ = 1;
  void ShowCooling(int secondsLeft);
  void ShowReady();
};
