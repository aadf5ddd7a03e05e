#pragma once
// The real scenes as `catarena sim` plays them, steered by the autopilot and brought
// into a running match: shared by the match benchmark and the allocation test.
#include "app/Autopilot.h"
#include "content/Scenes.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/headless/NavBuildThread.h"

#include <cstdint>

struct PilotedMatch {
  static constexpr float kDt = 1.0f / 60.0f;

  Engine engine;
  Autopilot pilot;
  SceneController* sc = nullptr;

  static EngineConfig Config(uint64_t seed, bool deterministic) {
    EngineConfig c;
    c.seed = seed;
    c.deterministic = deterministic;
    return c;
  }
  explicit PilotedMatch(uint64_t seed, bool deterministic = true)
      // Meshes build on a thread of their own, as in `catarena sim` on the desktop.
      : engine(Config(seed, deterministic), {.navBuild = std::make_unique<NavBuildThread>()}), pilot(seed) {
    SceneController::ResetProcessFlagsForTests();
    RegisterScenes(engine.scenes());
    engine.scenes().LoadSceneNow(kBootstrapScene);
  }
  void Frame() {
    pilot.Tick(engine);
    engine.Frame(kDt);
  }
  // Through the lobby and the countdown, then `warmSeconds` of play (pools, contact
  // manifolds, paths). False if it never got there.
  bool Play(double warmSeconds) {
    for (int i = 0; i < 60 * 30 && !(sc && sc->isPLay); ++i) {
      Frame();
      if (!sc)
        if (GameObject* o = engine.scenes().FindObject("SceneController"))
          sc = o->GetComponent<SceneController>();
    }
    if (!sc || !sc->isPLay) return false;
    const double until = engine.time().time() + warmSeconds;
    while (engine.time().time() < until) Frame();
    return running();
  }
  bool running() const { return sc && sc->isPLay && !sc->isWin && !sc->isGameOver; }
};
