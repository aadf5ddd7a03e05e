// Frame cost of a full match's picture in the window: the art showcase arena
// (platform, 13 cats with accessories, effects, 13 name labels, HUD; the hit and
// skill effects at their busiest unless RENDER_BENCH_NO_HIT_EFFECTS) drawn at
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
#include <ctime>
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
      if (std::getenv("RENDER_BENCH_NO_HIT_EFFECTS")) o.hitEffects = false;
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
// The calling thread's CPU time in ms: with LP_NUM_THREADS=0 llvmpipe rasterises on
// it, so a frame's whole cost shows here, far less swayed by a busy machine than
// the wall clock.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// What the hit and skill effects add to a frame: blocks of frames with them shown and
// hidden in turn, in the same window and scene, so the machine's load drifts alike for
// both; each block's first frames (the trails growing back) are not counted. Reports
// the medians with and without, and the median of the blocks' differences, in wall
// time and in this thread's CPU time.
void BM_HitEffectsAdded(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.ok || std::getenv("RENDER_BENCH_NO_HIT_EFFECTS")) {
    state.SkipWithError(rig.ok ? "hit effects left out" : "no window");
    return;
  }
  Scene* scene = rig.engine->scenes().GetSceneAt(0);
  constexpr int kBlock = 60, kWarm = 24; // frames: a trail lives 0.35 s
  struct Samples {
    std::vector<double> on, off, added, block[2];
    void Add(int phase, double ms) {
      (phase == 0 ? on : off).push_back(ms);
      block[phase].push_back(ms);
    }
    void EndPair() {
      added.push_back(Median(block[0]) - Median(block[1]));
      block[0].clear();
      block[1].clear();
    }
  } wall, cpu;
  int i = 0;
  for (auto _ : state) {
    const int phase = (i / kBlock) % 2; // 0: shown, 1: hidden
    if (i % kBlock == 0) art::ShowHitEffects(*scene, phase == 0);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuMs();
    rig.engine->Frame(1.0f / 60.0f);
    glFinish();
    rig.window.Present();
    const double c1 = ThreadCpuMs();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (i % kBlock >= kWarm) {
      wall.Add(phase, ms);
      cpu.Add(phase, c1 - c0);
    }
    if (i % (2 * kBlock) == 2 * kBlock - 1) {
      wall.EndPair();
      cpu.EndPair();
    }
    ++i;
  }
  art::ShowHitEffects(*scene, true);
  state.counters["with_ms"] = Median(wall.on);
  state.counters["without_ms"] = Median(wall.off);
  state.counters["added_ms"] = Median(wall.added);
  state.counters["with_cpu_ms"] = Median(cpu.on);
  state.counters["without_cpu_ms"] = Median(cpu.off);
  state.counters["added_cpu_ms"] = Median(cpu.added);
}
BENCHMARK(BM_HitEffectsAdded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1200);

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
