#pragma once
// Plays the game the way a person would, through the same inputs: it presses the
// lobby's buttons, holds a finger on the screen and drags toward where it wants the
// cat to run (a weaker bot nearby, or back toward the middle when the edge is
// close), and taps the skill button when it is charged and a bot is right ahead.
// Its choices come from its own seeded generator, so a run repeats exactly.
#include "platform/maths.h"
#include "platform/random.h"

#include <cstdint>
#include <string>

class Button;
class Engine;
class GameObject;
class SceneController;

class Autopilot {
public:
  explicit Autopilot(uint64_t seed) : random_(seed ^ 0xa5a5a5a55a5a5a5aULL) {}

  // Queues this frame's input; call before Engine::Frame.
  void Tick(Engine& engine);

  // Plays as a mouse does in the window's screenshot mode and writes down what it does
  // there, so a window replays the same match: each press of a button becomes
  // "click:<name>@<frame>", and the finger becomes a drag pressed at the screen's centre
  // and moved a whole number of pixels, pressed anew whenever that changes
  // ("drag:<x>,<y>@<frame>"). Actions are appended to `actions`, separated by ';'.
  void RecordScreenshotActions(std::string* actions) { actions_ = actions; }

  // Seconds between two decisions, like a person's reaction time.
  static constexpr float kDecisionSeconds = 0.12f;
  static constexpr float kDragPixels = 140.0f;

private:
  Random random_;
  double nextDecision_ = 0;
  double lobbySince_ = -1;
  float headingDegrees_ = 0;
  bool dragging_ = false;
  bool skillWanted_ = false;
  std::string* actions_ = nullptr;
  Vec2 pressedOffset_{1e9f, 1e9f}; // the recorded drag's offset, whole pixels

  void Press(Engine& engine, Button& button);
  void Point(Engine& engine, Vec2 start, Vec2 offset);

  SceneController* FindController(Engine& engine) const;
  void PressLobby(Engine& engine, SceneController& sc);
  void Steer(Engine& engine, SceneController& sc);
  float ChooseHeading(Engine& engine, SceneController& sc, bool& skill);
};

// A button under `root` (depth first) whose object is named `name`, active or not.
Button* FindButton(GameObject* root, const char* name);
