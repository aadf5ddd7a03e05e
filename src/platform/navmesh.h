#pragma once
// Navigation behind the engine: Recast builds a mesh of the walkable surface from the
// static colliders of a scene, Detour answers path and line queries on it.
//
// - NavMeshSurface (on the platform object) owns the scene's mesh. BuildNow() builds
//   on the calling thread. BuildInBackground() snapshots the geometry now and builds
//   on a worker thread; the new mesh replaces the old one on the main thread, and
//   until then every query keeps using the old mesh. In deterministic mode
//   (Engine::deterministic()) the swap happens exactly kSwapDelayFrames frames after
//   the request, whenever the worker finishes; otherwise at the first frame update
//   after it finishes.
// - A background refresh of geometry that is the last BuildNow's scaled evenly across
//   x/z about some point (a floor as it shrinks) builds nothing while it can: meshes
//   made from the BuildNow geometry answer in scaled coordinates (NavPlacement). The
//   scale is rounded to levels 10 % apart; a level's mesh is the BuildNow geometry
//   built with every length across x/z (cells, agent, areas) divided by the level's
//   scale, so it has the cells a fresh build at that size would make; each is built
//   once (on the worker) and kept until the next BuildNow. A floor shrinking to 30 % builds a dozen meshes
//   instead of one every refresh; on the arena's maps the edge so found lies within
//   0.8 of a fresh build's (0.25 on average) and as far inside the exact outline
//   (tests/game/navmesh_reuse_test.cpp).
// - NavMeshAgent is a path planner attached to a moving object. It never moves the
//   object: code reads the path corners and steers the body itself.
// - Queries allocate nothing: paths go into caller-owned NavPath buffers of fixed
//   capacity.
#include "platform/maths.h"
#include "platform/scene.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class NavMeshData;
class NavBuildJob;
class NavBuildWorker;

// Where a mesh lies in the world: a world point p is looked up in the mesh at
// mesh + (p - world) / scale across x/z, its height as it is.
struct NavPlacement {
  bool identity = true; // the mesh is in world coordinates
  float scale = 1.0f;
  Vec2 world{0.0f}; // (x, z) of the geometry's centre
  Vec2 mesh{0.0f};  // the same point in the mesh
  // The agent the mesh was made for, in world units.
  float agentRadius = 0.5f;
  float agentHeight = 1.0f;

  Vec3 ToMesh(const Vec3& p) const {
    if (identity) return p;
    return Vec3(mesh.x + (p.x - world.x) / scale, p.y, mesh.y + (p.z - world.y) / scale);
  }
  Vec3 ToWorld(const Vec3& q) const {
    if (identity) return q;
    return Vec3(world.x + (q.x - mesh.x) * scale, q.y, world.y + (q.z - mesh.y) * scale);
  }
  // Horizontal lengths.
  float ToMeshLength(float d) const { return identity ? d : d / scale; }
  float ToWorldLength(float d) const { return identity ? d : d * scale; }
};

enum class NavPathStatus { Complete, Partial, Invalid };

// A path: status and corners, the start point first. Reused between queries.
struct NavPath {
  static constexpr int kMaxCorners = 32;
  NavPathStatus status = NavPathStatus::Invalid;
  int cornerCount = 0;
  std::array<Vec3, kMaxCorners> corners{};

  const Vec3& corner(int i) const { return corners[static_cast<size_t>(i)]; }
  // Drops the corners (the status becomes Invalid).
  void ClearCorners() {
    cornerCount = 0;
    status = NavPathStatus::Invalid;
  }
};

// Result of a line test on the mesh.
struct NavHit {
  bool hit = false;      // the line left the walkable surface before reaching its end
  Vec3 position{0.0f};   // where it stopped (the end point when not blocked)
  Vec3 normal{0.0f};     // of the edge it met, horizontal; zero when not blocked
  float distance = 0.0f; // from the start, along the mesh
};

// Recast settings. Sizes in world units, the slope in degrees.
struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 1.0f;
  float maxClimb = 0.4f;
  float maxSlope = 45.0f;
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float minRegionArea = 2.0f;        // square units; smaller islands are dropped
  float maxEdgeError = 1.3f;         // contour simplification, in cells
  float detailSampleDistance = 6.0f; // in cells; 0 for a flat detail mesh
};

// Builds background meshes where the engine has no threads of its own (node's
// simulator hands them to a worker instance of itself): Submit takes a snapshot and
// returns a ticket (0: not taken, the engine builds in place); Take waits for that
// build's Detour data (BuildNavMeshData's bytes) and its time on the builder, false
// when the builder failed (the engine then builds in place). One per process, as the
// engine's own worker threads would be; used on the main thread only.
class NavBuildService {
public:
  virtual ~NavBuildService() = default;
  virtual int Submit(const NavBuildSettings& settings, const std::vector<float>& verts,
                     const std::vector<int>& tris) = 0;
  virtual bool Ready(int ticket) = 0;
  virtual bool Take(int ticket, std::vector<unsigned char>& data, double& ms) = 0;

  // The service background builds use from now on (null: none).
  static void Install(NavBuildService* service);
  static NavBuildService* installed();
};

// Recast's pipeline up to Detour's tile data, as a service hands it back: empty when
// nothing walkable was built.
std::vector<unsigned char> BuildNavMeshData(const NavBuildSettings& settings, const std::vector<float>& verts,
                                            const std::vector<int>& tris);

class NavMeshSurface : public Behaviour {
public:
  // Frames from a background request to its swap in deterministic mode: long enough
  // for the worker to be done (the main thread waits if it is not), shorter than the
  // arena's 50-frame refresh period.
  static constexpr int kSwapDelayFrames = 30;
  // Scale levels kept per BuildNow geometry (down to 0.9^31, 4 %; below builds afresh).
  static constexpr int kLevels = 32;

  NavBuildSettings settings;
  uint32_t layerMask = 0xFFFFFFFFu; // layers whose static colliders are walked on
  bool childrenOnly = false;        // only colliders in this object's subtree

  NavMeshSurface();
  ~NavMeshSurface() override;

  // Builds now from the current geometry and replaces the mesh. Cancels nothing:
  // a background build still running is dropped when it lands.
  void BuildNow();
  // Snapshots the geometry and builds it on a worker thread (see the top of the file).
  // A request while one is running replaces the one waiting behind it.
  void BuildInBackground();

  bool hasMesh() const;
  bool building() const;
  // Grows each time a mesh is swapped in.
  int meshVersion() const { return meshVersion_; }
  // Milliseconds the last build took on its thread (diagnostics).
  double lastBuildMs() const { return lastBuildMs_; }
  // Meshes built since the surface was made (BuildNow and background; reuse builds none).
  int buildCount() const { return buildCount_; }
  // Where the current mesh lies.
  const NavPlacement& placement() const { return placement_; }
  // Polygon count of the current mesh.
  int polygonCount() const;

  // Queries on the current mesh.
  // Line test from `from` to `to` along the mesh; true (and hit.hit) when blocked,
  // including when `from` is not on the mesh.
  bool Raycast(const Vec3& from, const Vec3& to, NavHit& hit);
  // Nearest point of the mesh within maxDistance of p (any direction).
  bool SamplePosition(const Vec3& p, float maxDistance, Vec3& onMesh);

  // The surface of a scene (the first one enabled there), or null.
  static NavMeshSurface* Of(Scene& scene);

  // Applies a finished background build if its frame has come. Called every frame
  // update and before each query.
  void Poll();

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override { Poll(); }

private:
  friend class NavMeshAgent;
  std::shared_ptr<NavMeshData> current_;
  // Two reused job slots and one worker thread, made at the first background build:
  // later refreshes allocate nothing on the main thread.
  std::unique_ptr<NavBuildJob> slots_[2];
  NavBuildJob* running_ = nullptr;
  NavBuildJob* waiting_ = nullptr;
  std::unique_ptr<NavBuildWorker> worker_;
  int meshVersion_ = 0;
  int buildCount_ = 0;
  double lastBuildMs_ = 0.0;
  NavPlacement placement_;
  std::vector<float> scratchVerts_;
  std::vector<int> scratchTris_;
  // The last BuildNow's geometry and the meshes made from it, by scale level.
  std::vector<float> referenceVerts_;
  std::vector<int> referenceTris_;
  NavBuildSettings referenceSettings_;
  bool hasReference_ = false;
  int referenceVersion_ = 0;
  std::array<std::shared_ptr<NavMeshData>, kLevels> levels_{};

  void Snapshot(std::vector<float>& verts, std::vector<int>& tris);
  void StartJob(NavBuildJob* job);
  NavBuildJob* FreeSlot();
  void Swap(std::shared_ptr<NavMeshData> data, const NavPlacement& at, double ms);
  void SetReference(const std::vector<float>& verts, const std::vector<int>& tris, const NavBuildSettings& s,
                    const std::shared_ptr<NavMeshData>& mesh);
  NavPlacement WorldPlacement(const NavBuildSettings& s) const;
  NavMeshData* data();
};

namespace NavMesh {
// Line test on the scene's mesh (see NavMeshSurface::Raycast). With no mesh, blocked.
bool Raycast(Scene& scene, const Vec3& from, const Vec3& to, NavHit& hit);
bool SamplePosition(Scene& scene, const Vec3& p, float maxDistance, Vec3& onMesh);
} // namespace NavMesh

class NavMeshAgent : public Component {
public:
  float radius = 0.5f;
  float height = 1.0f; // how far above the mesh the agent's position may be
  // True: queries start at the object's position. False: at nextPosition(), which
  // only code sets (SetNextPosition / Warp).
  bool updatePosition = true;
  bool isStopped = false;

  // The query start lies over the mesh, at most `height` above or radius below it.
  bool isOnNavMesh() const;
  // Plans from the agent to `target`. Complete when the target is reached, Partial
  // when the path ends at the closest reachable point (target off the mesh or cut
  // off) or stops short of it after kMaxCorners corners, Invalid (no corners) when
  // the agent is off the mesh or there is no mesh.
  // Returns false when Invalid.
  bool CalculatePath(const Vec3& target, NavPath& path);
  // Plans into the agent's own path (see path()).
  bool SetDestination(const Vec3& target);
  const NavPath& path() const { return path_; }
  bool hasPath() const { return path_.cornerCount > 0; }
  // Drops the agent's own path.
  void ResetPath() { path_.ClearCorners(); }

  Vec3 nextPosition() const;
  void SetNextPosition(const Vec3& p) { nextPosition_ = p; }
  void Warp(const Vec3& p) {
    nextPosition_ = p;
    ResetPath();
  }

  // Line test from the agent to `target` (see NavMeshSurface::Raycast).
  bool Raycast(const Vec3& target, NavHit& hit);

protected:
  void OnEnable() override;

private:
  NavPath path_;
  Vec3 nextPosition_{0.0f};
  NavMeshSurface* surface() const;
};
