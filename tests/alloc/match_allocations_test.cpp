// A steady-state match frame allocates nothing on the main thread: the real scenes
// as `catarena sim` plays them, steered by the autopilot, counted by the benchmarks'
// allocation counter (its own program: the counter replaces malloc for all of it).
#include "AllocationCounter.h"
#include "PilotedMatch.h"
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

} // namespace
