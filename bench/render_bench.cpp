// Frame cost of a full match's picture in the window: the art showcase arena
// (platform, 13 cats with accessories, effects, 13 name labels, HUD) drawn at
// 1280 x 720 by the real renderer. Needs a display: run under
//   xvfb-run -a -s "-screen 0 1280x720x24" render_bench [--png=FILE]
// Reports the median wall time per frame (simulation + render + GPU finish),
// the render hook's CPU time and the draw calls per frame.
#include "content/art/ArtShowcase.h"
#include "content/art/SpriteLibrary.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Rig {
  sdl::GameWindow window;
  std::unique_ptr<Engine> engine;
  bool ok = false;
};

Rig& TheRig() {
  static Rig rig;
  static bool opened = false;
  if (opened) return rig;
  opened = true;
  {
    Rig& r = rig;
    std::string why;
    sdl::WindowConfig config;
    config.vsync = false;
    if (const char* v = std::getenv("RENDER_BENCH_MSAA")) config.msaaSamples = std::atoi(v);
    if (const char* v = std::getenv("RENDER_BENCH_SHADOW")) config.shadowMapSize = std::atoi(v);
    if (!r.window.Open(config, &why)) {
      std::fprintf(stderr, "render_bench: %s\n", why.c_str());
      return r;
    }
    r.window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name, DecodeImageFile); });
    r.engine = std::make_unique<Engine>();
    r.engine->scenes().Register(0, "Showcase", [](Scene& s) {
      art::ShowcaseOptions o;
      o.closeUp = std::getenv("RENDER_BENCH_CLOSEUP") != nullptr;
      if (const char* v = std::getenv("RENDER_BENCH_SHAPE")) o.platformShape = std::atoi(v);
      if (const char* v = std::getenv("RENDER_BENCH_FLOOR")) o.floor = std::atoi(v);
      if (const char* v = std::getenv("RENDER_BENCH_CATS")) o.cats = std::atoi(v);
      if (std::getenv("RENDER_BENCH_NO_UI")) o.labels = o.hud = false;
      art::BuildArtShowcase(s, o);
    });
    r.window.Attach(*r.engine);
    r.engine->scenes().LoadSceneNow(0);
    for (int i = 0; i < 30; ++i) {
      r.engine->Frame(1.0f / 60.0f);
      r.window.Present();
    }
    r.ok = true;
  }
  return rig;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_FullMatchFrame(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.ok) {
    state.SkipWithError("no window");
    return;
  }
  std::vector<double> wall, cpu;
  double draws = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    rig.engine->Frame(1.0f / 60.0f);
    glFinish();
    rig.window.Present();
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const sdl::FrameCost& c = rig.window.lastFrame();
    cpu.push_back(c.renderCpuMs);
    draws = c.scene.drawCalls + c.uiDrawCalls;
  }
  state.counters["median_frame_ms"] = Median(wall);
  state.counters["median_render_cpu_ms"] = Median(cpu);
  state.counters["draw_calls"] = draws;
  state.counters["msaa"] = rig.window.msaaSamples();
}
BENCHMARK(BM_FullMatchFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);

GameObject* FindAny(Engine& engine, std::string_view name) {
  for (int s = 0; s < engine.scenes().sceneCount(); ++s) {
    Scene* scene = engine.scenes().GetSceneAt(s);
    for (int r = 0; r < scene->rootCount(); ++r)
      if (GameObject* o = scene->root(r)->FindInChildren(name, /*includeInactive=*/true)) return o;
  }
  return nullptr;
}

// The same picture with the lobby's preview cat on its stand over it: what a stage
// view costs, measured in the same process as the frame without it.
void BM_FrameWithStand(benchmark::State& state) {
  Rig& rig = TheRig();
  GameObject* stand = rig.ok ? FindAny(*rig.engine, "PreviewStand") : nullptr;
  GameObject* view = rig.ok ? FindAny(*rig.engine, "StandView") : nullptr;
  if (!stand || !view) {
    state.SkipWithError("no window or no stand");
    return;
  }
  stand->SetActive(true);
  view->SetActive(true);
  BM_FullMatchFrame(state);
  stand->SetActive(false);
  view->SetActive(false);
}
BENCHMARK(BM_FrameWithStand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);

// What this window's view layer adds to a match frame: the cloud sea in the void and
// the preview cat's stand, on and off in alternate blocks of frames in one window, so a
// busy machine's slow spells fall on both alike. Reports each side's median frame and
// the median of the blocks' differences (on minus off).
void BM_ViewLayerCost(benchmark::State& state) {
  Rig& rig = TheRig();
  GameObject* stand = rig.ok ? FindAny(*rig.engine, "PreviewStand") : nullptr;
  GameObject* view = rig.ok ? FindAny(*rig.engine, "StandView") : nullptr;
  GameObject* cameraObject = rig.ok ? FindAny(*rig.engine, "Main Camera") : nullptr;
  auto* camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr;
  if (!stand || !view || !camera) {
    state.SkipWithError("no window, stand or camera");
    return;
  }
  // RENDER_BENCH_LAYER=sea or stand: only that part goes on and off.
  const char* only = std::getenv("RENDER_BENCH_LAYER");
  const bool sea = !only || std::strcmp(only, "stand") != 0,
             withStand = !only || std::strcmp(only, "sea") != 0;
  camera->cloudSea = false;
  constexpr int kBlock = 12;
  std::vector<double> off, on, differences, block;
  double blockMedian[2] = {0, 0};
  int frame = 0;
  for (auto _ : state) {
    const bool shown = (frame / kBlock) % 2 == 1;
    if (frame % kBlock == 0) {
      camera->cloudSea = shown && sea;
      stand->SetActive(shown && withStand);
      view->SetActive(shown && withStand);
      block.clear();
    }
    const auto t0 = std::chrono::steady_clock::now();
    rig.engine->Frame(1.0f / 60.0f);
    glFinish();
    rig.window.Present();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    (shown ? on : off).push_back(ms);
    block.push_back(ms);
    if (++frame % kBlock == 0) {
      blockMedian[shown] = Median(block);
      if (shown) differences.push_back(blockMedian[1] - blockMedian[0]);
    }
  }
  camera->cloudSea = true;
  stand->SetActive(false);
  view->SetActive(false);
  state.counters["median_off_ms"] = Median(off);
  state.counters["median_on_ms"] = Median(on);
  state.counters["median_added_ms"] = Median(differences);
}
BENCHMARK(BM_ViewLayerCost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(480);

} // namespace

int main(int argc, char** argv) {
  std::string png;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--png=", 6) == 0)
      png = argv[i] + 6;
    else
      rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  if (!png.empty() && TheRig().ok) {
    TheRig().engine->Frame(1.0f / 60.0f);
    TheRig().window.SaveScreenshot(png);
    std::printf("wrote %s\n", png.c_str());
  }
  TheRig().window.Detach();
  benchmark::Shutdown();
  return 0;
}
