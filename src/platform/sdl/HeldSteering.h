#pragma once
// Steering without a pointer: held arrow/WASD keys and a gamepad's left stick give
// a direction on screen (y up), which becomes the same drag gesture a finger makes:
// the start fixed at the screen's centre, the current point the direction times a
// radius away. The player's drag handling stays the only steering code.
#include "platform/maths.h"

class Input;

namespace sdl {

class HeldSteering {
public:
  enum Key : unsigned { Up = 1, Down = 2, Left = 4, Right = 8 };
  static constexpr float kDeadZone = 0.25f; // of the stick's full throw

  void SetKey(Key key, bool held);
  // Raw SDL axis values (-32768..32767, y down as SDL reports them).
  void SetStick(int axisX, int axisY);
  // Whether a stick at these raw values leans past the dead zone.
  static bool Leans(int axisX, int axisY);
  // Drops everything held (the window lost focus or went to the background).
  void Release(Input& input);

  // The direction held now (unit length, screen y up), or zero. Keys win over the stick.
  Vec2 direction() const;
  // Sends this direction as a drag when it changed; ends the drag when let go.
  // `blocked`: a pointer drag is going on, which keeps the gesture.
  void Apply(Input& input, Vec2 screen, bool blocked);
  bool steering() const { return sent_; }

private:
  unsigned keys_ = 0;
  Vec2 stick_{0, 0};
  Vec2 lastSent_{0, 0};
  bool sent_ = false;
};

} // namespace sdl
