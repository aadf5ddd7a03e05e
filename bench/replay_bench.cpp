// The picture during a replay: the real game in a 1280 x 720 window, the end
// screen's replay button pressed again and again. Each press reloads the game
// scene; the worst frame of the reload and the frames after it is what a player
// sees as a freeze. Needs a display: run under
//   xvfb-run -a -s "-screen 0 1280x720x24" replay_bench
// Reports the median over presses of each press's worst frame (wall time:
// simulation + render + GPU finish) and of the render hook's CPU time in it, the
// median frame of the matches for comparison, the GL objects made and uploads
// sent by the measured presses, what sending the shared art at start costs and
// the worst frame of the first load.
#include "app/desktop/Session.h"
#include "content/Scenes.h"
#include "content/art/ArtCache.h"
#include "content/art/ArtCatalog.h"
#include "content/art/SpriteLibrary.h"
#include "match/SceneController.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFramesAfterReplay = 40;

struct Rig {
  sdl::GameWindow window;
  std::unique_ptr<Engine> engine;
  bool ok = false;
  double preloadMs = 0;   // sending the shared art at start
  double bootWorstMs = 0; // worst of the first frames (the lobby's first load)
};

struct FrameTime {
  double wallMs = 0;
  double renderMs = 0;
};

FrameTime TimedFrame(Rig& rig) {
  const auto t0 = std::chrono::steady_clock::now();
  rig.engine->Frame(kDt);
  glFinish();
  rig.window.Present();
  const double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return {wall, rig.window.lastFrame().renderCpuMs};
}

SceneController* Controller(Engine& engine) {
  GameObject* o = engine.scenes().FindObject("SceneController");
  return o ? o->GetComponent<SceneController>() : nullptr;
}

Rig& TheRig() {
  static Rig rig;
  static bool opened = false;
  if (opened) return rig;
  opened = true;
  spdlog::set_level(spdlog::level::warn);
  SceneController::ResetProcessFlagsForTests();
  std::string why;
  sdl::WindowConfig config;
  config.vsync = false;
  if (!rig.window.Open(config, &why)) {
    std::fprintf(stderr, "replay_bench: %s\n", why.c_str());
    return rig;
  }
  art::SetArtCacheFolder(art::DesktopArtCacheFolder()); // as the window build starts
  rig.window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name, DecodeImageFile); });
  const auto preloadStart = std::chrono::steady_clock::now();
  const art::ArtCatalog art = art::SharedArt();
  rig.window.Preload(art.materials, art.meshes);
  glFinish();
  rig.preloadMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - preloadStart).count();
  // The game as the window build starts it: desktop device, a store on disk.
  AppOptions options;
  options.fixedDt = kDt;
  options.dataDir =
      (std::filesystem::temp_directory_path() / ("catarena-replay-bench-" + std::to_string(::getpid())))
          .string();
  SessionSetup session = MakeSession(options, 1, &rig.window.toasts());
  if (!session.engine) {
    std::fprintf(stderr, "replay_bench: %s\n", session.error.c_str());
    return rig;
  }
  rig.engine = std::move(session.engine);
  rig.window.Attach(*rig.engine);
  rig.engine->scenes().LoadSceneNow(kBootstrapScene);
  for (int i = 0; i < 30; ++i) rig.bootWorstMs = std::max(rig.bootWorstMs, TimedFrame(rig).wallMs);
  rig.ok = Controller(*rig.engine) != nullptr;
  return rig;
}

// One press of the replay button and the frames after it.
struct Replay {
  double worstMs = 0, worstRenderMs = 0, medianMs = 0;
};

Replay PlayAgain(Rig& rig) {
  if (SceneController* c = Controller(*rig.engine)) c->PlayAgain();
  Replay r;
  std::vector<double> wall;
  for (int i = 0; i < kFramesAfterReplay; ++i) {
    const FrameTime t = TimedFrame(rig);
    wall.push_back(t.wallMs);
    if (t.wallMs > r.worstMs) {
      r.worstMs = t.wallMs;
      r.worstRenderMs = t.renderMs;
    }
  }
  std::sort(wall.begin(), wall.end());
  r.medianMs = wall[wall.size() / 2];
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_ReplayWorstFrame(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.ok) {
    state.SkipWithError("no window");
    return;
  }
  PlayAgain(rig); // the first match made whatever is made once
  std::vector<double> worst, render, median;
  const gl::GpuObjectCounts before = rig.window.gpuObjects();
  for (auto _ : state) {
    const Replay r = PlayAgain(rig);
    worst.push_back(r.worstMs);
    render.push_back(r.worstRenderMs);
    median.push_back(r.medianMs);
  }
  state.counters["worst_frame_ms"] = Median(worst);
  state.counters["worst_frame_max_ms"] = *std::max_element(worst.begin(), worst.end());
  state.counters["worst_render_cpu_ms"] = Median(render);
  state.counters["median_frame_ms"] = Median(median);
  state.counters["boot_worst_frame_ms"] = rig.bootWorstMs;
  state.counters["preload_ms"] = rig.preloadMs;
  // GL objects made and uploads sent by the measured replays (0 when all is kept).
  const gl::GpuObjectCounts& after = rig.window.gpuObjects();
  state.counters["gl_objects_made"] = (after.programsMade - before.programsMade) +
                                      (after.meshesMade - before.meshesMade) +
                                      (after.texturesMade - before.texturesMade);
  state.counters["uploads"] =
      (after.meshUploads - before.meshUploads) + (after.textureUploads - before.textureUploads);
}
BENCHMARK(BM_ReplayWorstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (TheRig().ok) TheRig().window.Detach();
  benchmark::Shutdown();
  return 0;
}
