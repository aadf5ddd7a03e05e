// Match cost: one frame of a full match (player and 12 bots playing, the autopilot
// steering) against the raw Bullet and Detour work such a frame does, measured side
// by side in the same run; the real-time factor of whole headless matches; heap
// allocations per steady-state frame.
#include "app/Autopilot.h"
#include "app/MatchRunner.h"
#include "combatants/EnemyPool.h"
#include "content/Scenes.h"
#include "match/GameManager.h"
#include "match/SceneController.h"
#include "platform/engine.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// ------------------------------------------------------------------ allocation count

#include "AllocationCounter.h"
#include "PilotedMatch.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kBots = 12;
constexpr int kCombatants = kBots + 1;
constexpr int kFrames = 180;         // measured per match: three seconds of play
constexpr double kWarmSeconds = 2.0; // of play before measuring: pools, manifolds, paths
const uint64_t kSeeds[] = {7, 11, 23, 42, 99, 123, 512, 2024};

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// ------------------------------------------------------------------ the game

struct Match : PilotedMatch {
  using PilotedMatch::PilotedMatch;
  bool Play() { return PilotedMatch::Play(kWarmSeconds); }
  int botsInPlay() const { return static_cast<int>(sc->gameManager->enemyPool->listUsed.size()); }
};

// ------------------------------------------------------------------ raw Bullet and Detour

// The disc platform of a fight at its starting size, for the raw navigation mesh.
void Disc(float radius, std::vector<float>& verts, std::vector<int>& tris) {
  constexpr int kSegments = 48;
  verts = {0, 0, 0};
  for (int i = 0; i < kSegments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kSegments;
    verts.insert(verts.end(), {radius * std::cos(a), 0, radius * std::sin(a)});
  }
  for (int i = 0; i < kSegments; ++i) tris.insert(tris.end(), {0, 1 + (i + 1) % kSegments, 1 + i});
}

// Recast with the engine's default settings (cell 0.2, agent radius 0.5), then Detour.
struct RawNav {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  explicit RawNav(float radius) {
    std::vector<float> verts;
    std::vector<int> tris;
    Disc(radius, verts, tris);
    const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);
    rcConfig cfg{};
    cfg.cs = 0.2f;
    cfg.ch = 0.1f;
    cfg.walkableSlopeAngle = 45.0f;
    cfg.walkableHeight = 10;
    cfg.walkableClimb = 4;
    cfg.walkableRadius = 3;
    cfg.maxEdgeLen = 60;
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 50;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 1.2f;
    cfg.detailSampleMaxError = 0.1f;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmin[1] -= 1.0f;
    cfg.bmax[1] += 1.0f;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pm = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm);
    rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm);
    for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = 1;
    dtNavMeshCreateParams p{};
    p.verts = pm->verts;
    p.vertCount = pm->nverts;
    p.polys = pm->polys;
    p.polyAreas = pm->areas;
    p.polyFlags = pm->flags;
    p.polyCount = pm->npolys;
    p.nvp = pm->nvp;
    p.detailMeshes = dm->meshes;
    p.detailVerts = dm->verts;
    p.detailVertsCount = dm->nverts;
    p.detailTris = dm->tris;
    p.detailTriCount = dm->ntris;
    p.walkableHeight = 1.0f;
    p.walkableRadius = 0.5f;
    p.walkableClimb = 0.4f;
    rcVcopy(p.bmin, pm->bmin);
    rcVcopy(p.bmax, pm->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (dtCreateNavMeshData(&p, &data, &size)) {
      mesh = dtAllocNavMesh();
      mesh->init(data, size, DT_TILE_FREE_DATA);
      query = dtAllocNavMeshQuery();
      query->init(mesh, 2048);
    }
    rcFreePolyMeshDetail(dm);
    rcFreePolyMesh(pm);
    rcFreeContourSet(cset);
    rcFreeCompactHeightfield(chf);
    rcFreeHeightField(hf);
  }
  ~RawNav() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  // What one planning call does: both ends onto the mesh, the corridor, its corners.
  int Path(const float* from, const float* to) {
    const float ext[3] = {0.5f, 1.0f, 0.5f};
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    query->findNearestPoly(from, ext, &filter, &a, pa);
    query->findNearestPoly(to, ext, &filter, &b, pb);
    if (!a || !b) return 0;
    dtPolyRef polys[256];
    int n = 0;
    query->findPath(a, b, pa, pb, &filter, polys, &n, 256);
    float corners[32 * 3];
    int count = 0;
    if (n > 0) query->findStraightPath(pa, pb, polys, n, corners, nullptr, nullptr, &count, 32);
    return count;
  }
};

// 13 spheres on a static platform, stepped by hand the way the game drives its bodies.
struct Raw {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(8.5f, 0.5f, 8.5f)};
  btBoxShape deadShape{btVector3(30, 0.1f, 30)};
  btBoxShape killShape{btVector3(100, 0.5f, 100)};
  btCollisionObject floor, dead, kill;
  btSphereShape sphere{0.5f};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  RawNav nav{8.5f};
  std::vector<std::array<float, 3>> targets;
  int step = 0;

  void AddStatic(btCollisionObject& o, btCollisionShape& s, float y, bool trigger) {
    o.setCollisionShape(&s);
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, y, 0)));
    if (trigger) o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(&o, 1 << 8, -1);
  }
  Raw() {
    world.setGravity(btVector3(0, -9.81f, 0));
    AddStatic(floor, floorShape, -0.5f, false);
    AddStatic(dead, deadShape, -0.4f, true);
    AddStatic(kill, killShape, -10.5f, false);
    for (int i = 0; i < kCombatants; ++i) {
      btVector3 inertia(0, 0, 0);
      sphere.calculateLocalInertia(1.0f, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &sphere, inertia);
      const float a = static_cast<float>(i) * 6.2831853f / kCombatants;
      info.m_startWorldTransform =
          btTransform(btQuaternion::getIdentity(), btVector3(5.0f * std::cos(a), 0.5f, 5.0f * std::sin(a)));
      bodies.push_back(std::make_unique<btRigidBody>(info));
      bodies.back()->setAngularFactor(0);
      bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(bodies.back().get(), 1 << 9, -1);
    }
    // Path ends spread over the platform, a typical chase or roam apart.
    srand(1);
    for (int i = 0; i < 64; ++i) {
      const float a = 6.2831853f * static_cast<float>(rand()) / RAND_MAX;
      const float r = 7.0f * std::sqrt(static_cast<float>(rand()) / RAND_MAX);
      targets.push_back({r * std::cos(a), 0.5f, r * std::sin(a)});
    }
  }
  ~Raw() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
    world.removeCollisionObject(&dead);
    world.removeCollisionObject(&kill);
  }
  // One frame's raw work: velocities, one physics step, a path per bot; with `rays`
  // also a downward ray per combatant (the player's 20 units, the bots' 1000), as
  // the first version of this baseline had them.
  int Frame(bool rays) {
    ++step;
    for (int i = 0; i < kCombatants; ++i) {
      btRigidBody* b = bodies[static_cast<size_t>(i)].get();
      const btVector3 o = b->getWorldTransform().getOrigin();
      const float a = static_cast<float>(step) * 0.01f + static_cast<float>(i);
      btVector3 d = btVector3(2.0f * std::cos(a), 0, 2.0f * std::sin(a)) - btVector3(o.x(), 0, o.z());
      if (d.length2() > 1e-8f) d = d.normalized() * 2.0f;
      b->setLinearVelocity(btVector3(d.x(), b->getLinearVelocity().y(), d.z()));
    }
    world.stepSimulation(kDt, 0, kDt);
    int hits = 0;
    for (int i = 0; rays && i < kCombatants; ++i) {
      const btVector3 o = bodies[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
      const btVector3 to = o - btVector3(0, i == 0 ? 20.0f : 1000.0f, 0);
      btCollisionWorld::ClosestRayResultCallback cb(o, to);
      cb.m_collisionFilterGroup = -1;
      cb.m_collisionFilterMask = i == 0 ? -1 : 1 << 8;
      world.rayTest(o, to, cb);
      hits += cb.hasHit();
    }
    for (int i = 1; i < kCombatants; ++i) {
      const btVector3 o = bodies[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
      const float from[3] = {o.x(), 0.5f, o.z()};
      hits += nav.Path(from, targets[static_cast<size_t>((step + i) % targets.size())].data());
    }
    return hits;
  }
};

// ------------------------------------------------------------------ benchmarks

// Frames of a running match and raw frames, interleaved in each iteration so both see
// the same machine. The raw frame is Bullet's step and the bots' path queries
// (raw_us); raw_rays_us adds the 13 long downward rays, which the game need not cast.
// Up to `maxFrames` frames of each seed's match after its first seconds of play.
void MatchAgainstRaw(benchmark::State& state, bool deterministic, int maxFrames) {
  Raw raw, rawRays;
  for (int i = 0; i < 200; ++i) benchmark::DoNotOptimize(raw.Frame(false) + rawRays.Frame(true));
  double ours = 0, base = 0, baseRays = 0;
  long frames = 0, botFrames = 0, skipped = 0;
  size_t seed = 0;
  for (auto _ : state) {
    auto match = std::make_unique<Match>(kSeeds[seed++ % std::size(kSeeds)], deterministic);
    if (!match->Play()) {
      ++skipped;
      state.SetIterationTime(0);
      continue;
    }
    const auto t0 = Clock::now();
    int n = 0;
    for (; n < maxFrames && match->running(); ++n) {
      match->Frame();
      botFrames += match->botsInPlay();
    }
    const auto t1 = Clock::now();
    int hits = 0;
    for (int i = 0; i < n; ++i) hits += raw.Frame(false);
    const auto t2 = Clock::now();
    for (int i = 0; i < n; ++i) hits += rawRays.Frame(true);
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(hits);
    ours += Seconds(t0, t1);
    base += Seconds(t1, t2);
    baseRays += Seconds(t2, t3);
    frames += n;
    state.SetIterationTime(Seconds(t0, t1));
  }
  if (frames == 0) return;
  state.counters["ours_us"] = ours / static_cast<double>(frames) * 1e6;
  state.counters["raw_us"] = base / static_cast<double>(frames) * 1e6;
  state.counters["raw_rays_us"] = baseRays / static_cast<double>(frames) * 1e6;
  state.counters["ratio"] = base > 0 ? ours / base : 0;
  state.counters["ratio_rays"] = baseRays > 0 ? ours / baseRays : 0;
  state.counters["bots"] = static_cast<double>(botFrames) / static_cast<double>(frames);
  state.counters["skipped"] = static_cast<double>(skipped);
}

// Three seconds of a full field. Arg 1: deterministic navmesh refreshes, as `catarena
// sim` runs; arg 0: refreshes land whenever their thread is done.
void BM_MatchFrame(benchmark::State& state) { MatchAgainstRaw(state, state.range(0) != 0, kFrames); }

// The rest of each match, to its end: the platform shrinks to its final size (the
// navigation meshes it needs are built on the way) and the field thins out.
void BM_WholeMatchFrame(benchmark::State& state) { MatchAgainstRaw(state, true, 60 * 150); }

// Whole matches as `catarena sim --jobs 1` plays them: game seconds per wall second.
void BM_RealTimeFactor(benchmark::State& state) {
  MatchSettings settings;
  double game = 0, wall = 0;
  int index = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const MatchResult r = PlayMatch(index, MatchSeed(7, index), settings);
    const auto t1 = Clock::now();
    ++index;
    game += r.gameSeconds;
    wall += Seconds(t0, t1);
  }
  state.counters["realtime_x"] = wall > 0 ? game / wall : 0;
}

// Main-thread heap allocations per frame of a running match, navmesh refreshes
// included (one every 50 frames while the platform shrinks).
void BM_AllocationsPerFrame(benchmark::State& state) {
  long allocations = 0, frames = 0;
  size_t seed = 0;
  for (auto _ : state) {
    Match match(kSeeds[seed++ % std::size(kSeeds)], true);
    if (!match.Play()) continue;
    const long before = ThreadAllocations();
    for (int i = 0; i < kFrames && match.running(); ++i, ++frames) match.Frame();
    allocations += ThreadAllocations() - before;
  }
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

} // namespace

BENCHMARK(BM_MatchFrame)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeMatchFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RealTimeFactor)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_AllocationsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
