#pragma once
// Building navigation meshes away from the main thread: the seam a platform fills with
// its build service (platform.h). A surface's background build (navmesh.h) is a
// request: the geometry snapshot in, the mesh out. The service takes the request,
// builds it somewhere else and hands it back; the engine swaps the mesh in on the
// request's own frame, so a seeded run plays the same frames wherever meshes were built.
// Without a service, or when it declines or fails, the engine builds in place.
//
// Services: headless/NavBuildThread.h (a thread of its own: desktop, Android) and
// web/NodeNavBuilder.h (a second instance of the node simulator).
#include <cstddef>
#include <memory>
#include <vector>

class NavMeshData;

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

// One build. The engine fills the input and leaves the request alone while a service
// holds it (from Start to Finish or Drop); the service writes only the result.
class NavBuildRequest {
public:
  NavBuildSettings settings;
  std::vector<float> verts; // x, y, z per vertex, in the settings' units
  std::vector<int> tris;    // three vertex indices per triangle

  // Builds the mesh here, on the calling thread (any thread: it touches nothing but
  // this request), and times it.
  void Build();
  // The mesh from Detour tile data built elsewhere (BuildNavMeshData's bytes; none:
  // nothing walkable) and the milliseconds that build took.
  void TakeDetourData(const unsigned char* data, size_t size, double ms);

  std::shared_ptr<NavMeshData> result; // null: nothing walkable (or not built yet)
  double ms = 0;                       // how long the build took where it ran
  int ticket = 0;                      // the service's own mark while it holds the request
};

// Takes requests to build elsewhere; used on the main thread only.
class NavBuildService {
public:
  virtual ~NavBuildService() = default;
  // Starts building `request`; false when it cannot take it (the engine then builds it
  // in place at once).
  virtual bool Start(NavBuildRequest& request) = 0;
  // Whether the build has ended (Finish would not wait).
  virtual bool Finished(NavBuildRequest& request) = 0;
  // Waits for the build and leaves its mesh on the request; false when the builder
  // failed (the engine then builds in place).
  virtual bool Finish(NavBuildRequest& request) = 0;
  // The build is not wanted any more: once this returns the service holds the request
  // no longer, and it may go.
  virtual void Drop(NavBuildRequest& request) = 0;
};

// Recast's pipeline up to Detour's tile data, as a builder elsewhere hands it back:
// empty when nothing walkable was built.
std::vector<unsigned char> BuildNavMeshData(const NavBuildSettings& settings, const std::vector<float>& verts,
                                            const std::vector<int>& tris);
