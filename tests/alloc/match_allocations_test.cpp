// A steady-state match frame allocates nothing on the main thread: the real scenes
// as `catarena sim` plays them, steered by the autopilot, counted by the benchmarks'
// allocation counter (its own program: the counter replaces malloc for all of it).
#include "AllocationCounter.h"
#include "app/Autopilot.h"
#include "content/Scenes.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr double kWarmSeconds = 2.0; // of play first: pools, contact manifolds, paths
constexpr int kMeasuredFrames = 600;

struct Match {
  Engine engine;
  Autopilot pilot;
  SceneController* sc = nullptr;

  explicit Match(uint64_t seed) : engine(Config(seed)), pilot(seed) {
    SceneController::ResetProcessFlagsForTests();
    RegisterScenes(engine.scenes());
    engine.scenes().LoadSceneNow(kBootstrapScene);
  }
  static EngineConfig Config(uint64_t seed) {
    EngineConfig c;
    c.seed = seed;
    return c;
  }
  void Frame() {
    pilot.Tick(engine);
    engine.Frame(kDt);
  }
  // Through the lobby and the countdown, then the warm-up. False if it never got there.
  bool Play() {
    for (int i = 0; i < 60 * 30 && !(sc && sc->isPLay); ++i) {
      Frame();
      if (!sc)
        if (GameObject* o = engine.scenes().FindObject("SceneController"))
          sc = o->GetComponent<SceneController>();
    }
    if (!sc || !sc->isPLay) return false;
    const double until = engine.time().time() + kWarmSeconds;
    while (engine.time().time() < until) Frame();
    return running();
  }
  bool running() const { return sc && sc->isPLay && !sc->isWin && !sc->isGameOver; }
};

TEST(MatchAllocations, SteadyStateFramesAllocateNothingOnTheMainThread) {
  spdlog::set_level(spdlog::level::warn);
  for (uint64_t seed : {7u, 42u}) {
    Match match(seed);
    ASSERT_TRUE(match.Play()) << "seed " << seed << ": the match never got going";
    const long before = ThreadAllocations();
    int frames = 0;
    for (; frames < kMeasuredFrames && match.running(); ++frames) match.Frame();
    const long allocations = ThreadAllocations() - before;
    EXPECT_GE(frames, kMeasuredFrames / 2) << "seed " << seed << ": the match ended early";
    EXPECT_EQ(allocations, 0) << "seed " << seed << ": " << allocations << " allocations in " << frames
                              << " frames";
  }
}

} // namespace
