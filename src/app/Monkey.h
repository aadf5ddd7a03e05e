#pragma once
// A careless player for soak runs: it taps whatever button is showing (found by
// walking the loaded scenes, so new screens are covered without a list), drags at
// random, types odd names, presses back, sends the app to the background and back,
// and varies the frame time. Part of the time it hands the controls to the
// autopilot so matches still get played to their end. Every choice comes from its
// own seeded generator: a run repeats exactly.
#include "app/Autopilot.h"
#include "platform/maths.h"
#include "platform/random.h"

#include <cstdint>
#include <vector>

class Button;
class Engine;
class InputField;

class Monkey {
public:
  explicit Monkey(uint64_t seed);

  // The length of the next frame: mostly 1/240 to 1/20 s, now and then a hitch
  // (the first frame after coming back from the background is one).
  float NextFrameTime();
  // Queues this frame's input; call before Engine::Frame.
  void Tick(Engine& engine);

  struct Counts {
    int presses = 0;
    int backs = 0;
    int pauses = 0;
    int edits = 0;
    int drags = 0;
  };
  const Counts& counts() const { return counts_; }

  static constexpr float kMinFrameSeconds = 1.0f / 240.0f;
  static constexpr float kMaxFrameSeconds = 1.0f / 20.0f;

private:
  enum class Mode { Pilot, Chaos };

  Random random_;
  Autopilot pilot_;
  Mode mode_ = Mode::Pilot;
  double modeUntil_ = 0;
  double nextAction_ = 0;
  int backgroundFrames_ = 0; // > 0: the app is in the background for that many frames
  bool hitchPending_ = false;
  bool dragging_ = false;
  Vec2 dragStart_{0, 0};
  Vec2 dragAt_{0, 0};
  Counts counts_;
  std::vector<Button*> buttons_; // scratch of the scene walks
  std::vector<InputField*> fields_;

  void Act(Engine& engine);
  void PressSomeButton(Engine& engine);
  void EditSomeField(Engine& engine);
  void ChaosDrag(Engine& engine);
  void EndDrag(Engine& engine);
};
