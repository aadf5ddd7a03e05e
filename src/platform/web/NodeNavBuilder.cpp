#include "platform/web/NodeNavBuilder.h"

#include "platform/log.h"
#include "platform/navmesh_build.h"

#include <emscripten.h>

#include <array>
#include <vector>

// The main thread's side, in node_nav_builder.js.
extern "C" {
int catarena_nav_start(); // 1 started, 0 none could start, -1 not worth it (one core)
int catarena_nav_submit(const float* settings, int settingsCount, const float* verts, int vertCount,
                        const int* tris, int triCount);
int catarena_nav_ready(int ticket);
int catarena_nav_take(int ticket, double* ms);
void catarena_nav_copy(unsigned char* out);
}

namespace web {
namespace {

// The settings travel as floats, in this order.
constexpr int kSettingsCount = 9;
static_assert(sizeof(NavBuildSettings) == kSettingsCount * sizeof(float), "a new field travels too");

std::array<float, kSettingsCount> Pack(const NavBuildSettings& s) {
  return {s.agentRadius,   s.agentHeight,  s.maxClimb,
          s.maxSlope,      s.cellSize,     s.cellHeight,
          s.minRegionArea, s.maxEdgeError, s.detailSampleDistance};
}

NavBuildSettings Unpack(const std::array<float, kSettingsCount>& f) {
  NavBuildSettings s;
  s.agentRadius = f[0];
  s.agentHeight = f[1];
  s.maxClimb = f[2];
  s.maxSlope = f[3];
  s.cellSize = f[4];
  s.cellHeight = f[5];
  s.minRegionArea = f[6];
  s.maxEdgeError = f[7];
  s.detailSampleDistance = f[8];
  return s;
}

// One engine's view of the process's builder thread (the tickets are the thread's).
class NodeNavBuilder : public NavBuildService {
public:
  bool Start(NavBuildRequest& request) override {
    const auto packed = Pack(request.settings);
    request.ticket = catarena_nav_submit(packed.data(), kSettingsCount, request.verts.data(),
                                         static_cast<int>(request.verts.size()), request.tris.data(),
                                         static_cast<int>(request.tris.size()));
    return request.ticket != 0;
  }
  bool Finished(NavBuildRequest& request) override { return catarena_nav_ready(request.ticket) != 0; }
  bool Finish(NavBuildRequest& request) override {
    double ms = 0;
    if (!Take(request, ms)) {
      if (!failureLogged_) spdlog::warn("navmesh: the builder thread failed; building in place");
      failureLogged_ = true;
      return false;
    }
    request.TakeDetourData(data_.data(), data_.size(), ms);
    return true;
  }
  void Drop(NavBuildRequest& request) override {
    double ms = 0;
    Take(request, ms); // waits for it: the thread answers every ticket in turn
  }

private:
  bool Take(NavBuildRequest& request, double& ms) {
    const int size = catarena_nav_take(request.ticket, &ms);
    request.ticket = 0;
    if (size < 0) return false;
    data_.resize(static_cast<size_t>(size));
    catarena_nav_copy(data_.data());
    return true;
  }
  std::vector<unsigned char> data_; // the last build's tile data, its room kept
  bool failureLogged_ = false;
};

// The builder thread's instance: the last job's input and output.
struct BuilderJob {
  std::array<float, kSettingsCount> settings{};
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> data;
};
BuilderJob job;

} // namespace

bool StartNodeNavBuilder() {
  const int started = catarena_nav_start();
  if (started <= 0) {
    spdlog::info(started < 0 ? "navmesh: meshes build in place (one core: no worker thread)"
                             : "navmesh: meshes build in place (no worker thread)");
    return false;
  }
  spdlog::info("navmesh: meshes build on a worker thread");
  return true;
}

std::unique_ptr<NavBuildService> NodeNavBuilderService() { return std::make_unique<NodeNavBuilder>(); }

} // namespace web

// Called by the builder thread's JavaScript: room for a job's input, the build, its output.
extern "C" {
EMSCRIPTEN_KEEPALIVE float* catarena_nav_settings() { return web::job.settings.data(); }
EMSCRIPTEN_KEEPALIVE float* catarena_nav_verts(int count) {
  web::job.verts.resize(static_cast<size_t>(count));
  return web::job.verts.data();
}
EMSCRIPTEN_KEEPALIVE int* catarena_nav_tris(int count) {
  web::job.tris.resize(static_cast<size_t>(count));
  return web::job.tris.data();
}
EMSCRIPTEN_KEEPALIVE int catarena_nav_build() {
  web::job.data = BuildNavMeshData(web::Unpack(web::job.settings), web::job.verts, web::job.tris);
  return static_cast<int>(web::job.data.size());
}
EMSCRIPTEN_KEEPALIVE unsigned char* catarena_nav_data() { return web::job.data.data(); }
}
