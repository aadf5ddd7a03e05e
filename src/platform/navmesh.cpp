#include "platform/navmesh.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/navmesh_scaled.h"
#include "platform/physics.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <cstring>

// ------------------------------------------------------------------ built data

// A finished mesh with its own query object. Immutable once built; queries run on
// the main thread only.
class NavMeshData {
public:
  NavMeshData() = default;
  ~NavMeshData() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  int polygons = 0;
  Vec3 boundsMin{0.0f};
  Vec3 boundsMax{0.0f};
  NavBuildSettings settings;

  // The last answers of findNearestPoly by exact question (point and box): a bot's
  // path starts where its line test started the frame before, and a roaming point
  // stays put, so most questions repeat. Answers are the mesh's own, bit for bit.
  struct NearestAnswer {
    float question[6];
    dtPolyRef ref;
    Vec3 onMesh;
    bool over;
    bool asked; // false until the slot holds an answer
  };
  static constexpr size_t kNearestAnswers = 128;
  std::array<NearestAnswer, kNearestAnswers> nearest{};
};

namespace {

constexpr int kMaxPolys = 256;
constexpr int kQueryNodes = 2048;
constexpr unsigned short kWalkFlag = 1;

// Recast's intermediate data, freed on every path out.
struct RecastScratch {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Recast's grid and agent sizes, in cells, from the surface's settings in metres.
rcConfig MakeRecastConfig(const NavBuildSettings& s, const std::vector<float>& verts, int nv) {
  rcConfig cfg{};
  cfg.cs = std::max(s.cellSize, 0.01f);
  cfg.ch = std::max(s.cellHeight, 0.01f);
  cfg.walkableSlopeAngle = s.maxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = s.maxEdgeError;
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

// The pipeline's phases stay functions of their own (noinline) in every build: inlined
// into one they make a single giant function, and a wasm engine that optimises a hot
// function spends far longer on one giant than on its parts.

// Triangles into voxel spans, then the spans an agent cannot stand on are dropped.
[[gnu::noinline]] bool RasterizeWalkableSpans(rcContext& ctx, const rcConfig& cfg,
                                              const std::vector<float>& verts, int nv,
                                              const std::vector<int>& tris, int nt, RecastScratch& r) {
  r.solid = rcAllocHeightfield();
  if (!r.solid ||
      !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return false;
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *r.solid,
                            cfg.walkableClimb))
    return false;
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
  return true;
}

// The open space above the spans, shrunk by the agent's radius and cut into regions.
[[gnu::noinline]] bool BuildWalkableRegions(rcContext& ctx, const rcConfig& cfg, RecastScratch& r) {
  r.chf = rcAllocCompactHeightfield();
  if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf))
    return false;
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) return false;
  if (!rcBuildDistanceField(&ctx, *r.chf)) return false;
  if (!rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
  return true;
}

// Region outlines into polygons (with a detail mesh for heights); walkable ones get the walk flag.
[[gnu::noinline]] bool BuildPolygons(rcContext& ctx, const rcConfig& cfg, RecastScratch& r) {
  r.cset = rcAllocContourSet();
  if (!r.cset || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset))
    return false;
  r.pmesh = rcAllocPolyMesh();
  if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) return false;
  r.dmesh = rcAllocPolyMeshDetail();
  if (!r.dmesh || !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *r.dmesh))
    return false;
  if (r.pmesh->npolys == 0) return false;
  for (int i = 0; i < r.pmesh->npolys; ++i)
    r.pmesh->flags[i] = r.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  return true;
}

dtNavMeshCreateParams MakeDetourParams(const NavBuildSettings& s, const rcConfig& cfg,
                                       const RecastScratch& r) {
  dtNavMeshCreateParams params{};
  params.verts = r.pmesh->verts;
  params.vertCount = r.pmesh->nverts;
  params.polys = r.pmesh->polys;
  params.polyAreas = r.pmesh->areas;
  params.polyFlags = r.pmesh->flags;
  params.polyCount = r.pmesh->npolys;
  params.nvp = r.pmesh->nvp;
  params.detailMeshes = r.dmesh->meshes;
  params.detailVerts = r.dmesh->verts;
  params.detailVertsCount = r.dmesh->nverts;
  params.detailTris = r.dmesh->tris;
  params.detailTriCount = r.dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, r.pmesh->bmin);
  rcVcopy(params.bmax, r.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  return params;
}

// Recast's polygons into Detour's tile data (dtAlloc'd; null when Detour refuses them).
[[gnu::noinline]] unsigned char* CreateDetourData(const NavBuildSettings& s, const rcConfig& cfg,
                                                  const RecastScratch& r, int& size) {
  dtNavMeshCreateParams params = MakeDetourParams(s, cfg, r);
  unsigned char* navData = nullptr;
  size = 0;
  if (!dtCreateNavMeshData(&params, &navData, &size)) return nullptr;
  return navData;
}

// The Detour mesh and its query object over tile data (dtAlloc'd, owned from here on).
std::shared_ptr<NavMeshData> MeshFromDetourData(const NavBuildSettings& s, unsigned char* navData,
                                                int navDataSize) {
  auto out = std::make_shared<NavMeshData>();
  out->settings = s;
  out->mesh = dtAllocNavMesh();
  if (!out->mesh || dtStatusFailed(out->mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
    dtFree(navData);
    return nullptr;
  }
  out->query = dtAllocNavMeshQuery();
  if (!out->query || dtStatusFailed(out->query->init(out->mesh, kQueryNodes))) return nullptr;
  out->filter.setIncludeFlags(kWalkFlag);
  out->filter.setExcludeFlags(0);
  // The tile's header repeats the polygon mesh's count and bounds (no off-mesh links).
  const dtMeshHeader& header = *reinterpret_cast<const dtMeshHeader*>(navData);
  out->polygons = header.polyCount;
  out->boundsMin = Vec3(header.bmin[0], header.bmin[1], header.bmin[2]);
  out->boundsMax = Vec3(header.bmax[0], header.bmax[1], header.bmax[2]);
  return out;
}

// Recast's pipeline, one phase a step, up to Detour's tile data; any failing step
// means none.
unsigned char* BuildDetourData(const NavBuildSettings& s, const std::vector<float>& verts,
                               const std::vector<int>& tris, int& size) {
  size = 0;
  const int nv = static_cast<int>(verts.size() / 3);
  const int nt = static_cast<int>(tris.size() / 3);
  if (nv == 0 || nt == 0) return nullptr;

  rcContext ctx(false);
  const rcConfig cfg = MakeRecastConfig(s, verts, nv);
  RecastScratch r;
  if (!RasterizeWalkableSpans(ctx, cfg, verts, nv, tris, nt, r)) return nullptr;
  if (!BuildWalkableRegions(ctx, cfg, r)) return nullptr;
  if (!BuildPolygons(ctx, cfg, r)) return nullptr;
  return CreateDetourData(s, cfg, r, size);
}

std::shared_ptr<NavMeshData> BuildMesh(const NavBuildSettings& s, const std::vector<float>& verts,
                                       const std::vector<int>& tris) {
  int size = 0;
  unsigned char* navData = BuildDetourData(s, verts, tris, size);
  return navData ? MeshFromDetourData(s, navData, size) : nullptr;
}

// Shared by every query on the main thread: no allocation per query.
struct QueryScratch {
  dtPolyRef polys[kMaxPolys];
  float straight[NavPath::kMaxCorners * 3];
};
thread_local QueryScratch tScratch;

// Nearest polygon to p within the box; the point on it goes to `onMesh`.
dtPolyRef Nearest(NavMeshData& d, const Vec3& p, const Vec3& halfExtents, Vec3& onMesh,
                  bool* over = nullptr) {
  const float question[6] = {p.x, p.y, p.z, halfExtents.x, halfExtents.y, halfExtents.z};
  uint32_t hash = 2166136261u;
  for (float f : question) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    hash = (hash ^ bits) * 16777619u;
  }
  NavMeshData::NearestAnswer& slot = d.nearest[(hash ^ (hash >> 15)) % NavMeshData::kNearestAnswers];
  if (!slot.asked || std::memcmp(slot.question, question, sizeof question) != 0) {
    std::memcpy(slot.question, question, sizeof question);
    slot.asked = true;
    slot.ref = 0;
    slot.over = false;
    float found[3] = {p.x, p.y, p.z};
    d.query->findNearestPoly(&p.x, &halfExtents.x, &d.filter, &slot.ref, found, &slot.over);
    slot.onMesh = Vec3(found[0], found[1], found[2]);
  }
  if (!slot.ref) return 0;
  onMesh = slot.onMesh;
  if (over) *over = slot.over;
  return slot.ref;
}

float HorizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

// ------------------------------------------------------------------ background job

class NavBuildJob : public NavBuildRequest {
public:
  int64_t swapFrame = 0;
  bool stale = false;     // superseded by a BuildNow: dropped when it lands
  NavPlacement placement; // where the result lies
  // The geometry was the reference's scaled (of this reference version): the mesh of
  // this scale level serves, from the surface's levels or built from the reference.
  int level = -1;
  int referenceVersion = 0;
  bool built = false; // handed to the worker (else the result was there already)
};

// Hands a surface's background builds to the engine's build service, or builds them in
// place when there is none (or it declines or fails). Either way a build lands on its
// job's swap frame, so a seeded run follows the same frames wherever meshes are built.
class NavBuildWorker {
public:
  explicit NavBuildWorker(NavBuildService* service) : service_(service) {}
  ~NavBuildWorker() {
    if (job_) service_->Drop(*job_); // the surface is going: its build is not wanted
  }
  void Submit(NavBuildJob* job) {
    if (service_ && service_->Start(*job)) {
      job_ = job;
      return;
    }
    job->Build();
  }
  bool Done() { return !job_ || service_->Finished(*job_); }
  void Wait() {
    if (!job_) return;
    NavBuildJob* job = job_;
    job_ = nullptr;
    if (!service_->Finish(*job)) job->Build();
  }

private:
  NavBuildService* service_ = nullptr; // the engine's, which outlives its scenes
  NavBuildJob* job_ = nullptr;         // held by the service
};

// ------------------------------------------------------------------ build requests

void NavBuildRequest::Build() {
  const auto t0 = std::chrono::steady_clock::now();
  result = BuildMesh(settings, verts, tris);
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void NavBuildRequest::TakeDetourData(const unsigned char* data, size_t size, double buildMs) {
  result.reset();
  ms = buildMs;
  if (!data || size == 0) return;
  auto* navData = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
  if (!navData) return;
  std::memcpy(navData, data, size);
  result = MeshFromDetourData(settings, navData, static_cast<int>(size));
}

std::vector<unsigned char> BuildNavMeshData(const NavBuildSettings& settings, const std::vector<float>& verts,
                                            const std::vector<int>& tris) {
  int size = 0;
  unsigned char* navData = BuildDetourData(settings, verts, tris, size);
  std::vector<unsigned char> bytes(navData, navData + (navData ? size : 0));
  dtFree(navData);
  return bytes;
}

// ------------------------------------------------------------------ surface

NavMeshSurface::NavMeshSurface() = default;

NavMeshSurface::~NavMeshSurface() {
  worker_.reset(); // finishes the build under way and joins
  running_ = waiting_ = nullptr;
  if (attached())
    if (PhysicsWorld* w = scene().physicsIfAny(); w && w->navSurface == this) w->navSurface = nullptr;
}

void NavMeshSurface::OnEnable() {
  PhysicsWorld& w = scene().physics();
  if (!w.navSurface) w.navSurface = this;
}

void NavMeshSurface::OnDisable() {
  // A build under way finishes on its own; its result is not wanted any more.
  if (running_) {
    worker_->Wait();
    running_ = nullptr;
  }
  waiting_ = nullptr;
  if (PhysicsWorld* w = scene().physicsIfAny(); w && w->navSurface == this) w->navSurface = nullptr;
}

NavMeshSurface* NavMeshSurface::Of(Scene& scene) {
  PhysicsWorld* w = scene.physicsIfAny();
  return w ? w->navSurface : nullptr;
}

bool NavMeshSurface::hasMesh() const { return current_ != nullptr; }
bool NavMeshSurface::building() const { return running_ != nullptr || waiting_ != nullptr; }
int NavMeshSurface::polygonCount() const { return current_ ? current_->polygons : 0; }

void NavMeshSurface::Snapshot(std::vector<float>& verts, std::vector<int>& tris) {
  verts.clear();
  tris.clear();
  if (!attached()) return;
  PhysicsWorld* world = scene().physicsIfAny();
  if (!world) return;
  const GameObject* self = &gameObject();
  for (Collider* c : world->colliders()) {
    if (c->isTrigger || c->attachedRigidbody()) continue;
    const GameObject& go = c->gameObject();
    if (!((layerMask >> go.layer()) & 1u)) continue;
    if (childrenOnly) {
      bool under = false;
      for (const GameObject* p = &go; p && !under; p = p->parent()) under = p == self;
      if (!under) continue;
    }
    const Mat4& m = go.localToWorld();
    const int base = static_cast<int>(verts.size() / 3);
    auto push = [&](const Vec3& local) {
      const Vec3 w = Vec3(m * Vec4(local, 1.0f));
      verts.push_back(w.x);
      verts.push_back(w.y);
      verts.push_back(w.z);
    };
    // Mirrored objects turn their triangles inside out; keep the walkable side up.
    const bool flip = glm::determinant(glm::mat3(m)) < 0;
    auto tri = [&](int a, int b, int c2) {
      tris.push_back(base + a);
      tris.push_back(base + (flip ? c2 : b));
      tris.push_back(base + (flip ? b : c2));
    };
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      const Vec3 h = box->size * 0.5f;
      for (int i = 0; i < 8; ++i)
        push(box->center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
      // Outward faces, counter-clockwise seen from outside.
      static const int kFaces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                        {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
      for (const auto& f : kFaces) tri(f[0], f[1], f[2]);
    } else if (auto* pc = dynamic_cast<PrismCollider*>(c)) {
      if (!pc->prism) continue;
      const auto& outline = pc->prism->outline();
      const int n = static_cast<int>(outline.size());
      for (const Vec2& p : outline) push(Vec3(p.x, pc->prism->top(), p.y));
      for (const Vec2& p : outline) push(Vec3(p.x, pc->prism->bottom(), p.y));
      const auto& top = pc->prism->topTriangles();
      for (size_t i = 0; i + 2 < top.size(); i += 3) {
        const int a = static_cast<int>(top[i]), b = static_cast<int>(top[i + 1]),
                  c2 = static_cast<int>(top[i + 2]);
        tri(a, b, c2);
        tri(n + a, n + c2, n + b);
      }
      for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        tri(i, j, n + j);
        tri(i, n + j, n + i);
      }
    } else if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
      if (!mc->mesh) continue;
      for (const Vec3& v : mc->mesh->vertices) push(v);
      const auto& idx = mc->mesh->indices;
      const int n = static_cast<int>(mc->mesh->vertices.size());
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const int a = static_cast<int>(idx[i]), b = static_cast<int>(idx[i + 1]),
                  c2 = static_cast<int>(idx[i + 2]);
        if (a >= n || b >= n || c2 >= n) continue; // bad index: skip the triangle
        tri(a, b, c2);
      }
    }
  }
}

void NavMeshSurface::BuildNow() {
  if (running_) running_->stale = true;
  waiting_ = nullptr;
  Snapshot(scratchVerts_, scratchTris_);
  const auto t0 = std::chrono::steady_clock::now();
  auto data = BuildMesh(settings, scratchVerts_, scratchTris_);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ++buildCount_;
  SetReference(scratchVerts_, scratchTris_, settings, data);
  Swap(std::move(data), WorldPlacement(settings), ms);
}

NavPlacement NavMeshSurface::WorldPlacement(const NavBuildSettings& s) const {
  NavPlacement at;
  at.agentRadius = s.agentRadius;
  at.agentHeight = s.agentHeight;
  return at;
}

void NavMeshSurface::SetReference(const std::vector<float>& verts, const std::vector<int>& tris,
                                  const NavBuildSettings& s, const std::shared_ptr<NavMeshData>& mesh) {
  ++referenceVersion_;
  levels_.fill(nullptr);
  hasReference_ = mesh != nullptr;
  if (!hasReference_) return;
  referenceVerts_ = verts;
  referenceTris_ = tris;
  referenceSettings_ = s;
  levels_[0] = mesh;
}

NavBuildJob* NavMeshSurface::FreeSlot() {
  for (auto& slot : slots_) {
    if (!slot) slot = std::make_unique<NavBuildJob>();
    if (slot.get() != running_) return slot.get();
  }
  return nullptr; // unreachable: two slots, at most one running
}

void NavMeshSurface::BuildInBackground() {
  if (!attached()) return;
  if (!worker_) worker_ = std::make_unique<NavBuildWorker>(engine().navBuild());
  NavBuildJob* job = FreeSlot(); // the waiting job's slot when one waits: the latest geometry wins
  job->settings = settings;
  job->stale = false;
  job->result.reset();
  job->placement = WorldPlacement(settings);
  job->level = -1;
  Snapshot(job->verts, job->tris);
  // The reference scaled, with the settings it was built with: a level of it serves.
  NavPlacement at = job->placement;
  if (hasReference_ && job->tris == referenceTris_ &&
      std::memcmp(&settings, &referenceSettings_, sizeof(NavBuildSettings)) == 0 &&
      navscale::ScaledCopy(referenceVerts_, job->verts, at)) {
    job->level = navscale::LevelFor(at.scale);
    if (job->level >= 0) {
      job->placement = at;
      job->referenceVersion = referenceVersion_;
    }
  }
  if (running_) {
    waiting_ = job;
    return;
  }
  StartJob(job);
}

void NavMeshSurface::StartJob(NavBuildJob* job) {
  job->swapFrame = engine().time().frameCount() + kSwapDelayFrames;
  running_ = job;
  job->built = false;
  if (job->level >= 0 && job->referenceVersion == referenceVersion_) {
    if (const auto& kept = levels_[static_cast<size_t>(job->level)]) {
      job->result = kept; // lands on its frame like a build, without one
      job->ms = 0;
      return;
    }
    // Built once from the reference, at the reference's size.
    job->settings = navscale::LevelSettings(referenceSettings_, job->level);
    job->verts = referenceVerts_;
    job->tris = referenceTris_;
  } else if (job->level >= 0) {
    // The reference changed while this waited: its own geometry, in world units.
    job->level = -1;
    job->placement = WorldPlacement(job->settings);
  }
  job->built = true;
  ++buildCount_;
  worker_->Submit(job);
}

void NavMeshSurface::Poll() {
  if (!running_ || !attached()) return;
  if (engine().deterministic()) {
    // Lands on a fixed frame whatever the thread's speed (waits only if it is late).
    if (engine().time().frameCount() < running_->swapFrame) return;
  } else if (running_->built && !worker_->Done()) {
    return;
  }
  if (running_->built) worker_->Wait();
  NavBuildJob* job = running_;
  running_ = nullptr;
  if (!job->stale) {
    if (job->built && job->level >= 0 && job->referenceVersion == referenceVersion_ && job->result)
      levels_[static_cast<size_t>(job->level)] = job->result;
    Swap(std::move(job->result), job->placement, job->built ? job->ms : lastBuildMs_);
  }
  job->result.reset();
  if (waiting_) {
    NavBuildJob* next = waiting_;
    waiting_ = nullptr;
    StartJob(next);
  }
}

void NavMeshSurface::Swap(std::shared_ptr<NavMeshData> data, const NavPlacement& at, double ms) {
  if (!data) spdlog::warn("navmesh on '{}': nothing walkable was built", gameObject().name());
  current_ = std::move(data);
  placement_ = at;
  lastBuildMs_ = ms;
  ++meshVersion_;
}

NavMeshData* NavMeshSurface::data() {
  Poll();
  return current_.get();
}

bool NavMeshSurface::Raycast(const Vec3& from, const Vec3& to, NavHit& hit) {
  hit = NavHit{};
  hit.position = from;
  hit.hit = true;
  NavMeshData* d = data();
  if (!d) return true;
  const NavPlacement& at = placement_;
  const float r = at.ToMeshLength(at.agentRadius);
  const Vec3 ext(r, at.agentHeight, r);
  Vec3 start;
  const dtPolyRef ref = Nearest(*d, at.ToMesh(from), ext, start);
  if (!ref) return true;
  float t = 0;
  float n[3] = {0, 0, 0};
  int visited = 0;
  const Vec3 goal = at.ToMesh(to);
  const Vec3 end(goal.x, start.y, goal.z);
  d->query->raycast(ref, &start.x, &end.x, &d->filter, &t, n, tScratch.polys, &visited, kMaxPolys);
  const float len = at.ToWorldLength(HorizontalDistance(start, end));
  if (t >= 1.0f) {
    hit.hit = false;
    hit.position = to;
    hit.distance = len;
    return false;
  }
  hit.position = at.ToWorld(start + (end - start) * t);
  hit.normal = Vec3(n[0], n[1], n[2]); // an even scale keeps directions
  hit.distance = len * t;
  return true;
}

bool NavMeshSurface::SamplePosition(const Vec3& p, float maxDistance, Vec3& onMesh) {
  NavMeshData* d = data();
  if (!d || !(maxDistance >= 0)) return false;
  const NavPlacement& at = placement_;
  const float across = at.ToMeshLength(maxDistance);
  Vec3 found;
  if (!Nearest(*d, at.ToMesh(p), Vec3(across, maxDistance, across), found)) return false;
  found = at.ToWorld(found);
  if (maths::Distance(found, p) > maxDistance) return false;
  onMesh = found;
  return true;
}

bool NavMesh::Raycast(Scene& scene, const Vec3& from, const Vec3& to, NavHit& hit) {
  if (NavMeshSurface* s = NavMeshSurface::Of(scene)) return s->Raycast(from, to, hit);
  hit = NavHit{};
  hit.hit = true;
  hit.position = from;
  return true;
}

bool NavMesh::SamplePosition(Scene& scene, const Vec3& p, float maxDistance, Vec3& onMesh) {
  NavMeshSurface* s = NavMeshSurface::Of(scene);
  return s && s->SamplePosition(p, maxDistance, onMesh);
}

// ------------------------------------------------------------------ agent

void NavMeshAgent::OnEnable() { nextPosition_ = gameObject().position(); }

NavMeshSurface* NavMeshAgent::surface() const { return attached() ? NavMeshSurface::Of(scene()) : nullptr; }

Vec3 NavMeshAgent::nextPosition() const { return updatePosition ? gameObject().position() : nextPosition_; }

bool NavMeshAgent::isOnNavMesh() const {
  NavMeshSurface* s = surface();
  NavMeshData* d = s ? s->data() : nullptr;
  if (!d) return false;
  const NavPlacement& at = s->placement_;
  const Vec3 p = nextPosition();
  const float r = at.ToMeshLength(radius);
  Vec3 on;
  if (!Nearest(*d, at.ToMesh(p), Vec3(r, height, r), on)) return false;
  on = at.ToWorld(on);
  return HorizontalDistance(on, p) <= radius && on.y <= p.y + radius && on.y >= p.y - height;
}

bool NavMeshAgent::CalculatePath(const Vec3& target, NavPath& path) {
  path.ClearCorners();
  NavMeshSurface* s = surface();
  NavMeshData* d = s ? s->data() : nullptr;
  if (!d) return false;
  // Planned in the mesh's coordinates (see NavPlacement); the corners come back.
  const NavPlacement& at = s->placement_;
  const Vec3 p = at.ToMesh(nextPosition());
  const Vec3 goal = at.ToMesh(target);
  const float r = at.ToMeshLength(radius);
  Vec3 start;
  const Vec3 ext(r, height, r);
  const dtPolyRef startRef = Nearest(*d, p, ext, start);
  if (!startRef || HorizontalDistance(start, p) > r || start.y > p.y + radius || start.y < p.y - height)
    return false; // the agent is off the mesh

  // The target maps onto the mesh near it, or else onto the closest point anywhere.
  Vec3 end;
  dtPolyRef endRef = Nearest(*d, goal, ext, end);
  bool targetOnMesh = endRef && HorizontalDistance(end, goal) <= r && std::fabs(end.y - goal.y) <= height;
  if (!endRef) {
    // A box from the target that just takes in the whole mesh (a huge box would
    // make Detour walk a huge grid of empty tile cells).
    const Vec3 centre = (d->boundsMin + d->boundsMax) * 0.5f;
    const Vec3 far = glm::abs(goal - centre) + (d->boundsMax - d->boundsMin) * 0.5f + Vec3(0.1f);
    endRef = Nearest(*d, goal, far, end);
    if (!endRef) return false;
  }
  int count = 0;
  const dtStatus st =
      d->query->findPath(startRef, endRef, &start.x, &end.x, &d->filter, tScratch.polys, &count, kMaxPolys);
  if (dtStatusFailed(st) || count == 0) return false;
  bool partial =
      !targetOnMesh || dtStatusDetail(st, DT_PARTIAL_RESULT) || tScratch.polys[count - 1] != endRef;
  if (tScratch.polys[count - 1] != endRef) {
    Vec3 clamped = end;
    d->query->closestPointOnPoly(tScratch.polys[count - 1], &end.x, &clamped.x, nullptr);
    end = clamped;
  }
  int corners = 0;
  const dtStatus straight =
      d->query->findStraightPath(&start.x, &end.x, tScratch.polys, count, tScratch.straight, nullptr, nullptr,
                                 &corners, NavPath::kMaxCorners);
  if (dtStatusFailed(straight) || corners <= 0) return false;
  // More corners than a path holds: the walk is cut where the buffer ends.
  if (dtStatusDetail(straight, DT_BUFFER_TOO_SMALL)) partial = true;
  for (int i = 0; i < corners; ++i)
    path.corners[static_cast<size_t>(i)] = at.ToWorld(
        Vec3(tScratch.straight[i * 3], tScratch.straight[i * 3 + 1], tScratch.straight[i * 3 + 2]));
  path.cornerCount = corners;
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return true;
}

bool NavMeshAgent::SetDestination(const Vec3& target) { return CalculatePath(target, path_); }

bool NavMeshAgent::Raycast(const Vec3& target, NavHit& hit) {
  if (NavMeshSurface* s = surface()) return s->Raycast(nextPosition(), target, hit);
  hit = NavHit{};
  hit.hit = true;
  hit.position = nextPosition();
  return true;
}
