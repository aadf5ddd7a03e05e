#include "platform/engine.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

Engine::Engine(const EngineConfig& config, std::unique_ptr<Store> store, std::unique_ptr<Device> device,
               std::unique_ptr<AudioSystem> audio)
    : config_(config), random_(config.seeded ? config.seed : Random::ClockSeed()),
      store_(store ? std::move(store) : MakeMemoryStore()),
      device_(device ? std::move(device) : std::make_unique<RecordingDevice>()),
      audio_(audio ? std::move(audio) : std::make_unique<AudioSystem>()),
      files_(std::make_unique<Files>(config.dataDir)), scenes_(*this) {
  live_.reserve(256);
  pendingStart_.reserve(256);
  routines_.reserve(128);
  destroyQueue_.reserve(64);
  dragReceivers_.reserve(4);
}

Engine::~Engine() {
  scenes_.UnloadAll();
  FreeDestroyed();
  for (auto h : routines_)
    if (h) h.destroy();
  routines_.clear();
}

void Engine::Quit() {
  if (!quitRequested_) spdlog::debug("engine: quit requested");
  quitRequested_ = true;
}

void Engine::Run(int frames, float dt) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Frame(dt);
}

// ------------------------------------------------------------------ frame

int Engine::Advance(float seconds) {
  if (!(seconds > 0)) seconds = 0; // a clock that went back, or NaN
  seconds = std::min(seconds, Time::kMaxCatchUpSeconds);
  const int frames = std::max(1, static_cast<int>(std::ceil(seconds / Time::kMaxFrameSeconds)));
  const float dt = seconds / static_cast<float>(frames);
  int ran = 0;
  while (ran < frames && !quitRequested_) {
    skipRender_ = ran + 1 < frames;
    Frame(dt);
    ++ran;
  }
  skipRender_ = false;
  return ran;
}

void Engine::Frame(float dt) {
  if (dt < 0) dt = 0;
  time_.unscaledDeltaTime_ = dt;
  time_.deltaTime_ = dt * time_.timeScale_;
  time_.unscaledTime_ += dt;
  time_.time_ += time_.deltaTime_;
  ++time_.frameCount_;

  RunInput();
  RunStarts();
  RunPhysics();
  ForEachLive([](Behaviour* b) { b->OnUpdate(); });
  RunRoutines();
  tweens_.Advance(time_.deltaTime_);
  ForEachLive([](Behaviour* b) { b->OnLateUpdate(); });
  if (renderHook && !skipRender_) renderHook();
  // Objects destroyed this frame go before the scenes they may sit in.
  FreeDestroyed();
  scenes_.CompletePending();
  FreeDestroyed();
}

void Engine::RunInput() {
  if (pollHook) pollHook();
  // Events queued during delivery wait for the next frame. The two lists trade
  // places, so their buffers are reused instead of reallocated.
  if (!clicks_.empty() || !edits_.empty()) {
    std::swap(edits_, editsDelivering_);
    for (auto& e : editsDelivering_)
      if (auto* field = e.field.get(); field && field->isActiveAndEnabled()) field->Edit(std::move(e.text));
    editsDelivering_.clear();
    std::swap(clicks_, clicksDelivering_);
    for (auto& c : clicksDelivering_)
      if (auto* button = c.button.get()) button->Click();
    clicksDelivering_.clear();
  }
  if (input_.BeginFrame()) {
    const DragGesture gesture = input_.drag();
    for (size_t i = 0; i < dragReceivers_.size(); ++i) {
      DragReceiver* receiver = dragReceivers_[i];
      if (receiver->onDrag) receiver->onDrag(gesture);
    }
  }
}

void Engine::RemoveDragReceiver(DragReceiver* r) {
  dragReceivers_.erase(std::remove(dragReceivers_.begin(), dragReceivers_.end(), r), dragReceivers_.end());
}

void Engine::RunStarts() {
  if (pendingStart_.empty()) return;
  // OnStart may make more behaviours live; they start in this pass too.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (!b) continue;
    pendingStart_[i] = nullptr;
    b->pending_ = false;
    if (!b->isActiveAndEnabled() || b->started_) continue;
    b->started_ = true;
    b->OnStart();
  }
  pendingStart_.clear();
}

void Engine::RunPhysics() {
  time_.accumulator_ += time_.deltaTime_;
  int steps = 0;
  // A small tolerance keeps 1/50 s frames from drifting into an extra step.
  while (time_.accumulator_ >= Time::kFixedDeltaTime - 1e-6f && steps < Time::kMaxStepsPerFrame) {
    time_.accumulator_ -= Time::kFixedDeltaTime;
    ++steps;
    time_.inPhysicsStep_ = true;
    ForEachLive([](Behaviour* b) { b->OnPhysicsStep(); });
    for (int i = 0; i < scenes_.sceneCount(); ++i) {
      Scene* scene = scenes_.GetSceneAt(i);
      if (scene->unloading()) continue;
      if (PhysicsWorld* world = scene->physicsIfAny()) world->Step(Time::kFixedDeltaTime);
    }
    for (int i = 0; i < scenes_.sceneCount(); ++i) {
      Scene* scene = scenes_.GetSceneAt(i);
      if (scene->unloading()) continue;
      if (PhysicsWorld* world = scene->physicsIfAny()) world->DispatchEvents();
    }
    time_.inPhysicsStep_ = false;
  }
  if (steps == Time::kMaxStepsPerFrame && time_.accumulator_ > Time::kFixedDeltaTime)
    time_.accumulator_ = 0; // drop the backlog of a long hitch
}

template <class F> void Engine::ForEachLive(F&& f) {
  // Behaviours that become live during the pass wait for their OnStart; those that
  // die leave a hole that is skipped and compacted afterwards.
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = live_[i];
    if (b && b->started_) f(b);
  }
  if (liveHasHoles_) CompactLive();
}

void Engine::CompactLive() {
  size_t write = 0;
  for (size_t i = 0; i < live_.size(); ++i) {
    Behaviour* b = live_[i];
    if (!b) continue;
    b->slot_ = static_cast<int>(write);
    live_[write++] = b;
  }
  live_.resize(write);
  liveHasHoles_ = false;
}

void Engine::OnBehaviourLive(Behaviour* b) {
  if (b->slot_ >= 0) return;
  b->slot_ = static_cast<int>(live_.size());
  live_.push_back(b);
  if (!b->started_ && !b->pending_) {
    b->pending_ = true;
    pendingStart_.push_back(b);
  }
}

void Engine::OnBehaviourDead(Behaviour* b) {
  if (b->slot_ < 0) return;
  live_[static_cast<size_t>(b->slot_)] = nullptr;
  b->slot_ = -1;
  liveHasHoles_ = true;
  if (b->pending_) {
    std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<Behaviour*>(nullptr));
    b->pending_ = false;
  }
}

int Engine::liveBehaviourCount() const {
  return static_cast<int>(
      std::count_if(live_.begin(), live_.end(), [](Behaviour* b) { return b != nullptr; }));
}

void Engine::SetPaused(PauseReason reason, bool on) {
  const bool was = paused();
  const auto bit = static_cast<unsigned>(reason);
  pauseReasons_ = on ? pauseReasons_ | bit : pauseReasons_ & ~bit;
  const bool paused = this->paused();
  if (paused == was) return;
  if (pauseHook) pauseHook(paused);
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i)
    if (Behaviour* b = live_[i]) b->OnAppPause(paused);
  if (liveHasHoles_) CompactLive();
}

// ------------------------------------------------------------------ routines

void Engine::AdoptRoutine(RoutineFrame::Handle h) {
  // The first part runs now, up to its first wait.
  RoutineFrame::Handle outer = runningRoutine_;
  runningRoutine_ = h;
  h.resume();
  runningRoutine_ = outer;
  if (h.promise().finished || h.promise().cancelled) {
    h.destroy();
    return;
  }
  routines_.push_back(h);
}

void Engine::RunRoutines() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineFrame::Handle h = routines_[i];
    if (!h) continue;
    auto& p = h.promise();
    // The tolerance keeps float frame times from landing a wait one frame late.
    if (time_.time_ < p.wakeTime - 1e-6 || time_.frameCount_ < p.wakeFrame) continue;
    runningRoutine_ = h;
    h.resume();
    runningRoutine_ = {};
    if (p.finished || p.cancelled) {
      routines_[i] = {}; // compaction waits for the end of the pass, so slot i is still h
      h.destroy();
      routinesHaveHoles_ = true;
    }
  }
  if (routinesHaveHoles_) CompactRoutines();
}

void Engine::CompactRoutines() {
  routines_.erase(std::remove(routines_.begin(), routines_.end(), RoutineFrame::Handle{}), routines_.end());
  routinesHaveHoles_ = false;
}

void Engine::StopRoutinesOf(Behaviour* owner) {
  for (auto& h : routines_) {
    if (!h || h.promise().owner != owner) continue;
    if (h == runningRoutine_) {
      h.promise().cancelled = true; // destroyed when it next suspends
      continue;
    }
    h.destroy();
    h = {};
    routinesHaveHoles_ = true;
  }
  // A routine still in its first part (inside StartRoutine) is not listed yet.
  if (runningRoutine_ && runningRoutine_.promise().owner == owner) runningRoutine_.promise().cancelled = true;
}

int Engine::RoutineCountOf(const Behaviour* owner) const {
  return static_cast<int>(std::count_if(routines_.begin(), routines_.end(), [&](RoutineFrame::Handle h) {
    return h && h.promise().owner == owner && !h.promise().cancelled;
  }));
}

// ------------------------------------------------------------------ UI events

void Engine::QueueClick(Button* button) { clicks_.push_back({button}); }

void Engine::QueueTextEdit(InputField* field, std::string text) {
  edits_.push_back({field, std::move(text)});
}

// ------------------------------------------------------------------ destruction

void Engine::DeferDestroy(GameObject* object) {
  object->MarkDestroyedTree();
  destroyQueue_.push_back(object);
}

void Engine::FreeDestroyed() {
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (GameObject* object : queue) {
      // Under a destroyed ancestor (queued too, or in an unloading scene), the
      // ancestor's removal frees it.
      bool underDestroyed = false;
      for (GameObject* p = object->parent(); p; p = p->parent())
        if (p->destroyed()) underDestroyed = true;
      if (underDestroyed) continue;
      std::unique_ptr<GameObject> owned = object->Detach();
      std::vector<Component*> all;
      object->GetComponentsInChildren<Component>(all, /*includeInactive=*/true);
      for (Component* c : all) c->NotifyDestroyed();
      // `owned` frees the tree here; routines of its behaviours were stopped when it
      // was deactivated.
    }
  }
}
