// Navigation cost: a mesh build for a 17-unit disc platform, path queries, mesh line
// tests, and heap allocations per query in the steady state.
#include "platform/engine.h"
#include "platform/headless/NavBuildThread.h"
#include "platform/navmesh.h"
#include "platform/physics.h"
#include "support/DiscMesh.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// ------------------------------------------------------------------ allocation count

#include "AllocationCounter.h"

namespace {

constexpr float kRadius = 8.5f;

std::shared_ptr<CollisionMesh> Disc(float radius, int segments = 64) { return DiscMesh(radius, segments); }

// The scene's setup callback captures this and fills surface and agent, so an Arena must stay at
// the address where it was built. The constructor ends with a finished mesh, which lets each
// benchmark query at once.
struct Arena {
  Engine engine{EngineConfig{}, {.navBuild = std::make_unique<NavBuildThread>()}};
  Scene* scene = nullptr;
  NavMeshSurface* surface = nullptr;
  NavMeshAgent* agent = nullptr;
  explicit Arena(float cellSize) {
    engine.scenes().Register(1, "nav", [this, cellSize](Scene& s) {
      GameObject* map = s.CreateRoot("map");
      // Layer 8 is bit 1u << 8 = 256 in the surface's layerMask below, so the layer and the mask
      // have to change together.
      map->SetLayer(8);
      map->AddComponent<MeshCollider>()->mesh = Disc(kRadius);
      surface = map->AddComponent<NavMeshSurface>();
      surface->layerMask = 1u << 8;
      surface->settings.cellSize = cellSize;
      GameObject* bot = s.CreateRoot("bot");
      bot->SetLocalPosition(Vec3(-6, 0.5f, 0));
      agent = bot->AddComponent<NavMeshAgent>();
    });
    scene = engine.scenes().LoadSceneNow(1);
    // surface is null until LoadSceneNow has run the callback, so this build has to come after the
    // load.
    surface->BuildNow();
  }
  // Seeded targets over the platform (some beyond its edge, as roaming points get).
  std::vector<Vec3> Targets(int n) {
    std::vector<Vec3> out;
    // The square reaches 9 on each axis and the disc only 8.5; a corner such as (9, 9) is about
    // 12.7 from the middle.
    for (int i = 0; i < n; ++i)
      out.emplace_back(engine.random().Range(-9.0f, 9.0f), 0.5f, engine.random().Range(-9.0f, 9.0f));
    return out;
  }
};

void BM_Build(benchmark::State& state) {
  // The argument is the cell size in hundredths: 20 gives 0.2 and 10 gives 0.1, which means four
  // times as many cells over the same area. Arena has already built once, so the loop times
  // rebuilds.
  Arena a(static_cast<float>(state.range(0)) / 100.0f);
  for (auto _ : state) a.surface->BuildNow();
  state.counters["polys"] = a.surface->polygonCount();
}

void BM_PathQuery(benchmark::State& state) {
  Arena a(0.2f);
  const auto targets = a.Targets(256);
  NavPath path;
  size_t i = 0;
  int complete = 0;
  for (auto _ : state) {
    // The mask wraps the index as a modulo would, 256 back to 0, which works because there are 2^8
    // targets; another count needs another mask.
    a.agent->CalculatePath(targets[i++ & 255], path);
    complete += path.status == NavPathStatus::Complete;
  }
  benchmark::DoNotOptimize(complete);
}

void BM_NavRaycast(benchmark::State& state) {
  Arena a(0.2f);
  const auto targets = a.Targets(256);
  NavHit hit;
  size_t i = 0;
  int blocked = 0;
  for (auto _ : state) blocked += a.surface->Raycast(Vec3(-6, 0.5f, 0), targets[i++ & 255], hit);
  benchmark::DoNotOptimize(blocked);
}

void BM_AllocationsPerQuery(benchmark::State& state) {
  Arena a(0.2f);
  const auto targets = a.Targets(256);
  NavPath path;
  NavHit hit;
  for (const Vec3& t : targets) a.agent->CalculatePath(t, path); // warm
  long allocations = 0, queries = 0;
  for (auto _ : state) {
    const long before = ProcessAllocations();
    for (const Vec3& t : targets) {
      a.agent->CalculatePath(t, path);
      a.surface->Raycast(Vec3(-6, 0.5f, 0), t, hit);
      benchmark::DoNotOptimize(a.agent->isOnNavMesh());
    }
    allocations += ProcessAllocations() - before;
    // A query here is one target, which covers a path, a line test and an isOnNavMesh call; 20
    // iterations over 256 targets make 5120.
    queries += static_cast<long>(targets.size());
  }
  state.counters["allocs_per_query"] = static_cast<double>(allocations) / static_cast<double>(queries);
}

// The main thread's share of a background refresh: the geometry snapshot and the
// thread start; the build itself runs beside it.
void BM_BackgroundRequest(benchmark::State& state) {
  Arena a(0.2f);
  for (auto _ : state) {
    a.surface->BuildInBackground();
    state.PauseTiming();
    // These untimed frames carry the requested build to its swap, so the next iteration does not
    // start while it is pending.
    a.engine.Run(NavMeshSurface::kSwapDelayFrames, 1 / 60.0f);
    state.ResumeTiming();
  }
}

} // namespace

BENCHMARK(BM_Build)
    ->Arg(20)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PathQuery)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NavRaycast)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AllocationsPerQuery)->Iterations(20);
// Fixed iterations: each one also waits, untimed, for its build to land.
BENCHMARK(BM_BackgroundRequest)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
