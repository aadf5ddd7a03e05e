// A steady-state match frame allocates nothing on the main thread: the real scenes
// as `catarena sim` plays them, steered by the autopilot, counted by the benchmarks'
// allocation counter (its own program: the counter replaces malloc for all of it).
#include "AllocationCounter.h"
#include "PilotedMatch.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace {

constexpr double kWarmSeconds = 2.0; // of play first: pools, contact manifolds, paths
constexpr int kMeasuredFrames = 600;

TEST(MatchAllocations, SteadyStateFramesAllocateNothingOnTheMainThread) {
  spdlog::set_level(spdlog::level::warn);
  for (uint64_t seed : {7u, 42u}) {
    PilotedMatch match(seed);
    ASSERT_TRUE(match.Play(kWarmSeconds)) << "seed " << seed << ": the match never got going";
    const long before = ThreadAllocations();
    int frames = 0;
    for (; frames < kMeasuredFrames && match.running(); ++frames) match.Frame();
    const long allocations = ThreadAllocations() - before;
    EXPECT_GE(frames, kMeasuredFrames / 2) << "seed " << seed << ": the match ended early";
    EXPECT_EQ(allocations, 0) << "seed " << seed << ": " << allocations << " allocations in " << frames
                              << " frames";
  }
}

// A kill grows the killer with a scale tween: the first tweens of a run, on as many
// objects as a match has combatants, find their room already made.
TEST(MatchAllocations, StartingTweensAllocatesNothing) {
  Engine engine;
  std::vector<GameObject*> cats;
  engine.scenes().Register(1, "tweens", [&](Scene& s) {
    for (int i = 0; i < 13; ++i) cats.push_back(s.CreateRoot("cat"));
  });
  engine.scenes().LoadSceneNow(1);
  const long before = ThreadAllocations();
  for (GameObject* cat : cats) engine.tweens().ScaleTo(cat, Vec3(2.0f), 0.5f);
  engine.tweens().PunchScale(cats.front(), Vec3(0.2f), 0.3f);
  engine.tweens().Advance(0.1f);
  EXPECT_EQ(ThreadAllocations() - before, 0);
  EXPECT_EQ(engine.tweens().count(), 13);
}

} // namespace
