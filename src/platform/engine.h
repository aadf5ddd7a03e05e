#pragma once
// The engine: owns time, randomness, input, the store, device services, audio and
// the loaded scenes, and runs frames.
//
// Frame order (Frame()):
//   1. input and UI events: queued button clicks and text edits, drag updates to
//      every live DragReceiver, the back key
//   2. OnStart for behaviours that became active and enabled since the last frame
//   3. physics: while the accumulator holds a fixed step (0.02 s of scaled time, at
//      most Time::kMaxStepsPerFrame per frame): OnPhysicsStep on all, simulate every
//      scene's world, then its contact and trigger callbacks
//   4. OnUpdate on all
//   5. routines resume (those whose wait is over)
//   6. tweens advance
//   7. OnLateUpdate on all
//   8. render (the frame hook; nothing headless; in Advance, its last frame only)
//   9. pending scene loads and unloads complete, destroyed objects are freed
// "All" is every live, started behaviour, in the order they became live.
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "platform/store.h"
#include "platform/timing.h"
#include "platform/tween.h"
#include "platform/video_frames.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class Button;
class InputField;
class Files;

// Why the app stands still. Each reason has one owner that sets and clears it; the app is
// paused while any reason holds, so a page covered and then hidden pauses once.
enum class PauseReason : unsigned {
  Background = 1u << 0,  // the window is minimised (the app went to the background)
  PageHidden = 1u << 1,  // the browser's tab is hidden
  PageCovered = 1u << 2, // the page covers the game (the phone is held upright)
};

struct EngineConfig {
  uint64_t seed = 1;
  bool seeded = true;                // false: the seed comes from the clock
  bool deterministic = true;         // fixed frame time: background work lands on fixed frames
  std::filesystem::path dataDir;     // empty: no data folder (in-memory store)
  std::filesystem::path promoConfig; // empty: promo.json in the data folder, when there
};

class Engine {
public:
  // Missing services get the headless ones: an in-memory store, a recording device,
  // silent audio.
  explicit Engine(const EngineConfig& config = {}, std::unique_ptr<Store> store = nullptr,
                  std::unique_ptr<Device> device = nullptr, std::unique_ptr<AudioSystem> audio = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Store& store() { return *store_; }
  Device& device() { return *device_; }
  AudioSystem& audio() { return *audio_; }
  Files& files() { return *files_; }
  SceneManager& scenes() { return scenes_; }
  Tweens& tweens() { return tweens_; }
  const EngineConfig& config() const { return config_; }
  bool deterministic() const { return config_.deterministic; }

  // Size in pixels of the screen the game is drawn on (the window's drawable area;
  // headless runs keep the default). World-to-screen projections use it.
  Vec2 screenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 size) { screenSize_ = size; }

  // Runs one frame of `dt` unscaled seconds.
  void Frame(float dt);
  // Runs the frames that `seconds` of real time need, so that game time keeps up
  // with the clock on a slow device: equal frames of at most Time::kMaxFrameSeconds,
  // at most Time::kMaxCatchUpSeconds in all (a longer hitch is dropped, not
  // replayed). The render hook runs in the last frame only. Returns the frames run.
  int Advance(float seconds);
  // Runs frames until quit or `frames` frames have run.
  void Run(int frames, float dt);

  // Sets or clears one reason to pause. Behaviours hear OnAppPause(true) when the first
  // reason is set and OnAppPause(false) when the last is cleared, once per change; setting a
  // reason that holds already, or clearing one that does not, changes nothing.
  void SetPaused(PauseReason reason, bool on);
  // The app goes to the background (true) or comes back (false).
  void PauseApp(bool paused) { SetPaused(PauseReason::Background, paused); }
  bool paused() const { return pauseReasons_ != 0; }
  bool paused(PauseReason reason) const { return (pauseReasons_ & static_cast<unsigned>(reason)) != 0; }

  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // UI events, delivered in the next frame's input phase (a press on a button that
  // is gone or inactive by then is dropped).
  void QueueClick(Button* button);
  void QueueTextEdit(InputField* field, std::string text);

  // How the platform decodes video files (VideoPlayer); unset: no video plays.
  void SetVideoOpener(VideoOpener open) { videoOpener_ = std::move(open); }
  const VideoOpener& videoOpener() const { return videoOpener_; }

  // Called in step 8 of the frame.
  std::function<void()> renderHook;
  // Called in step 1 before queued events are delivered (the window polls here).
  std::function<void()> pollHook;
  // Called once per change of paused(), before the behaviours hear it (the window lets go
  // of a finger or a key held when the app stopped).
  std::function<void(bool paused)> pauseHook;

  // Objects destroyed this frame, freed at its end.
  void DeferDestroy(GameObject* object);

private:
  // Bookkeeping kept by the components themselves (scene.cpp, input.cpp), closed to
  // game code.
  friend class Component;
  friend class Behaviour;
  friend class GameObject;
  friend class DragReceiver;
  void AddDragReceiver(DragReceiver* r) { dragReceivers_.push_back(r); }
  void RemoveDragReceiver(DragReceiver* r);
  void OnBehaviourLive(Behaviour* b);
  void OnBehaviourDead(Behaviour* b);
  void AdoptRoutine(RoutineFrame::Handle h);
  void StopRoutinesOf(Behaviour* owner);
  int RoutineCountOf(const Behaviour* owner) const;
  int liveBehaviourCount() const;

  EngineConfig config_;
  Time time_;
  Random random_;
  Input input_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<AudioSystem> audio_; // outlives the scenes: their sources release channels
  std::unique_ptr<Files> files_;
  VideoOpener videoOpener_;
  SceneManager scenes_;
  Tweens tweens_;
  unsigned pauseReasons_ = 0; // PauseReason bits
  bool quitRequested_ = false;
  bool skipRender_ = false; // a frame Advance runs before its last
  Vec2 screenSize_{1280, 720};

  std::vector<Behaviour*> live_; // null slots are compacted after each phase
  std::vector<Behaviour*> pendingStart_;
  std::vector<RoutineFrame::Handle> routines_;
  RoutineFrame::Handle runningRoutine_{};
  bool liveHasHoles_ = false;
  bool routinesHaveHoles_ = false;
  std::vector<GameObject*> destroyQueue_;
  std::vector<DragReceiver*> dragReceivers_; // live ones, in the order they went live

  struct QueuedClick {
    Handle<Button> button;
  };
  struct QueuedEdit {
    Handle<InputField> field;
    std::string text;
  };
  std::vector<QueuedClick> clicks_, clicksDelivering_;
  std::vector<QueuedEdit> edits_, editsDelivering_;

  void RunInput();
  void RunStarts();
  void RunPhysics();
  void RunRoutines();
  template <class F> void ForEachLive(F&& f);
  void CompactLive();
  void CompactRoutines();
  void FreeDestroyed();
};
