#include "platform/web/NodeNavBuilder.h"

#include "platform/log.h"
#include "platform/navmesh.h"

#include <emscripten.h>

#include <array>
#include <vector>

// The main thread's side, in node_nav_builder.js.
extern "C" {
int catarena_nav_start();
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

class NodeNavBuilder : public NavBuildService {
public:
  int Submit(const NavBuildSettings& settings, const std::vector<float>& verts,
             const std::vector<int>& tris) override {
    const auto packed = Pack(settings);
    return catarena_nav_submit(packed.data(), kSettingsCount, verts.data(), static_cast<int>(verts.size()),
                               tris.data(), static_cast<int>(tris.size()));
  }
  bool Ready(int ticket) override { return catarena_nav_ready(ticket) != 0; }
  bool Take(int ticket, std::vector<unsigned char>& data, double& ms) override {
    const int size = catarena_nav_take(ticket, &ms);
    if (size < 0) {
      if (!failureLogged_) spdlog::warn("navmesh: the builder thread failed; building in place");
      failureLogged_ = true;
      return false;
    }
    data.resize(static_cast<size_t>(size));
    catarena_nav_copy(data.data());
    return true;
  }

private:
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
  static NodeNavBuilder builder;
  if (!catarena_nav_start()) {
    spdlog::info("navmesh: meshes build in place (no worker thread)");
    return false;
  }
  NavBuildService::Install(&builder);
  spdlog::info("navmesh: meshes build on a worker thread");
  return true;
}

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
