#pragma once
// Frame timing and routines.
//
// Time: the frame's delta (scaled by the global time scale), the fixed 0.02 s physics
// step and its accumulator, the frame count. Inside OnPhysicsStep, deltaTime() reads
// the fixed step, as behaviours written for game engines expect.
//
// Routines are C++20 coroutines owned by a behaviour:
//
//   RoutineFrame Blink(float period) {
//     while (true) { Toggle(); co_await WaitSeconds(period); }
//   }
//   StartRoutine(Blink(0.5f));
//
// StartRoutine runs the body at once up to its first co_await. WaitSeconds counts
// scaled game time and resumes in the routine phase of the first frame at which that
// much time has passed; NextFrame resumes in the next frame's routine phase.
#include "platform/coroutine.h"
#include <cstdint>

class Behaviour;
class Engine;

class Time {
public:
  static constexpr float kFixedDeltaTime = 0.02f; // seconds of scaled time per physics step
  static constexpr int kMaxStepsPerFrame = 8;     // a long hitch does not spiral
  // Engine::Advance splits a slow display frame into engine frames of at most this
  // long (a 30 Hz frame and its jitter), so the rules that run once a frame keep
  // their pace in game time.
  static constexpr float kMaxFrameSeconds = 0.035f;
  // Real time one display frame may catch up (a third of a second, as game engines
  // commonly allow); the rest of a longer hitch is dropped.
  static constexpr float kMaxCatchUpSeconds = 1.0f / 3.0f;

  float deltaTime() const { return inPhysicsStep_ ? kFixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return kFixedDeltaTime; }
  double time() const { return time_; } // scaled seconds since the engine started
  double unscaledTime() const { return unscaledTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  int64_t frameCount() const { return frameCount_; }
  bool inPhysicsStep() const { return inPhysicsStep_; }

private:
  friend class Engine;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  float timeScale_ = 1;
  int64_t frameCount_ = 0;
  float accumulator_ = 0;
  bool inPhysicsStep_ = false;
};

// ------------------------------------------------------------------ routines

// The coroutine type of a routine. Move-only; hand it to Behaviour::StartRoutine.
class RoutineFrame {
public:
  struct promise_type {
    Engine* engine = nullptr;
    Behaviour* owner = nullptr;
    double wakeTime = 0;    // resume once time() >= wakeTime
    int64_t wakeFrame = 0;  // and frameCount() >= wakeFrame
    bool cancelled = false; // stopped while running; destroyed when it next suspends
    bool finished = false;

    RoutineFrame get_return_object() {
      return RoutineFrame(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept {
      finished = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception(); // logs and ends the routine; never propagates

    // Frames come from a small free list: routines started during play do not
    // reach the heap once the list is warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
  };
  using Handle = coro::coroutine_handle<promise_type>;

  RoutineFrame() = default;
  explicit RoutineFrame(Handle h) : handle_(h) {}
  RoutineFrame(RoutineFrame&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  RoutineFrame& operator=(RoutineFrame&& o) noexcept;
  RoutineFrame(const RoutineFrame&) = delete;
  RoutineFrame& operator=(const RoutineFrame&) = delete;
  ~RoutineFrame();

  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

private:
  Handle handle_;
};

// co_await WaitSeconds(t): resume after t seconds of scaled game time.
struct WaitSeconds {
  // Spelled out: clang before 16 has no parenthesised init of aggregates (the NDK's).
  constexpr WaitSeconds(float s) noexcept : seconds(s) {} // NOLINT(google-explicit-constructor)
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineFrame::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// co_await NextFrame(): resume in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineFrame::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
