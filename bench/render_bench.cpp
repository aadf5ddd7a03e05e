// Frame cost of a full match's picture in the window: the art showcase arena
// (platform, 13 cats with accessories, effects, 13 name plates, the player's ring,
// HUD; the hit and skill effects at their busiest unless RENDER_BENCH_NO_HIT_EFFECTS)
// drawn at 1280 x 720 by the real renderer. Needs a display: run under
//   xvfb-run -a -s "-screen 0 1280x720x24" render_bench [--png=FILE]
// Reports the median wall time per frame (simulation + render + GPU finish),
// the render hook's time, the main thread's CPU time and the draw calls per frame.
//   BM_PlayerMarksCost  frames with the player's ring and the plates kept apart against
//                     frames without, interleaved (median milliseconds of each)
//   BM_PlateLayout/1  the UI layout alone with the game's 30 bot plates and the
//                     player's in a moving crowd, kept apart as the window does
//                     (median microseconds per layout, heap allocations per frame)
//   BM_PlateLayout/0  the same plates left where their points put them
#include "AllocationCounter.h"

#include "content/LabelPrefab.h"
#include "content/art/ArtShowcase.h"
#include "content/art/SpriteLibrary.h"
#include "hud/EnemyName.h"
#include "hud/PlayerName.h"
#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/image.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"
#include "platform/ui.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
    // RENDER_BENCH_SIZE=2400x1080: a phone's size (the X screen must be as big).
    if (const char* v = std::getenv("RENDER_BENCH_SIZE"))
      std::sscanf(v, "%dx%d", &config.width, &config.height);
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

// The calling thread's CPU time in ms: with LP_NUM_THREADS=0 llvmpipe rasterises on
// it, so a frame's whole cost shows here, far less swayed by a busy machine than
// the wall clock.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_FullMatchFrame(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.ok) {
    state.SkipWithError("no window");
    return;
  }
  std::vector<double> wall, cpu, thread;
  double draws = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuMs();
    rig.engine->Frame(1.0f / 60.0f);
    glFinish();
    rig.window.Present();
    thread.push_back(ThreadCpuMs() - c0);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const sdl::FrameCost& c = rig.window.lastFrame();
    cpu.push_back(c.renderCpuMs);
    draws = c.scene.drawCalls + c.uiDrawCalls;
  }
  state.counters["median_frame_ms"] = Median(wall);
  state.counters["median_render_cpu_ms"] = Median(cpu);
  // The main thread's own work (llvmpipe shades vertices and sorts triangles there;
  // its other threads fill the pixels).
  state.counters["median_main_thread_ms"] = Median(thread);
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

// What the player's marks add to a frame of the showcase: frames with the ring drawn
// over the cats and the plates kept apart, interleaved with frames without either, so
// the shared machine's noise falls on both alike.
void BM_PlayerMarksCost(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.ok) {
    state.SkipWithError("no window");
    return;
  }
  GameObject* ring = rig.engine->scenes().FindObject("PlayerRing");
  std::vector<FloatingLabel*> plates;
  for (int s = 0; s < rig.engine->scenes().sceneCount(); ++s)
    for (int r = 0; r < rig.engine->scenes().GetSceneAt(s)->rootCount(); ++r) {
      std::vector<FloatingLabel*> found;
      rig.engine->scenes().GetSceneAt(s)->root(r)->GetComponentsInChildren(found);
      plates.insert(plates.end(), found.begin(), found.end());
    }
  if (!ring || plates.empty()) {
    state.SkipWithError("no ring or plates in the showcase");
    return;
  }
  std::vector<double> on, off;
  bool marks = true;
  for (auto _ : state) {
    ring->SetActive(marks);
    for (FloatingLabel* p : plates) p->SetEnabled(marks);
    const auto t0 = std::chrono::steady_clock::now();
    rig.engine->Frame(1.0f / 60.0f);
    glFinish();
    rig.window.Present();
    (marks ? on : off)
        .push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    marks = !marks;
  }
  ring->SetActive(true);
  for (FloatingLabel* p : plates) p->SetEnabled(true);
  // Each frame with the marks against the frame after it, without: the median of those
  // differences is steadier than the difference of the medians.
  std::vector<double> added;
  for (size_t i = 0; i < std::min(on.size(), off.size()); ++i) added.push_back(on[i] - off[i]);
  state.counters["with_marks_ms"] = Median(on);
  state.counters["without_marks_ms"] = Median(off);
  state.counters["added_ms"] = Median(added);
}
BENCHMARK(BM_PlayerMarksCost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);

// The plates of a match: the holder's 30 bot labels and the player's, from the game's
// own prefabs, their behaviours off: the bench puts their points in a patch of screen
// that drifts every frame, as a crowd's cats do.
struct PlateCrowd {
  Engine engine;
  std::vector<UiElement*> points;
  std::vector<FloatingLabel*> plates;
  PlateCrowd() {
    engine.scenes().Register(0, "Plates", [this](Scene& s) {
      GameObject* canvas = s.CreateRoot("Canvas");
      canvas->AddComponent<Canvas>();
      for (int i = 0; i < 30; ++i) {
        GameObject* label = canvas->AddChild(MakeEnemyNameLabel());
        label->GetComponent<EnemyName>()->SetEnabled(false);
        label->GetChild(0)->GetComponent<Text>()->text = i % 3 ? "Jacqueline" : "Herb";
        label->GetChild(0)->GetChild(0)->GetComponent<Image>()->sprite = {"flag_fr"};
        points.push_back(label->GetComponent<UiElement>());
        plates.push_back(label->GetComponent<FloatingLabel>());
      }
      GameObject* player = canvas->AddChild(MakePlayerNameLabel());
      player->GetComponent<PlayerName>()->SetEnabled(false);
      GameObject* body = player->GetChild(0);
      body->GetComponent<Text>()->text = "No Name";
      points.push_back(body->GetComponent<UiElement>());
      plates.push_back(body->GetComponent<FloatingLabel>());
    });
    engine.scenes().LoadSceneNow(0);
  }
  void Step() {
    engine.Frame(1.0f / 60.0f);
    const float t = static_cast<float>(engine.time().time());
    for (size_t i = 0; i < points.size(); ++i) {
      const float k = static_cast<float>(i);
      points[i]->screenPoint = {640 + 260 * std::sin(0.4f * t + k * 1.7f),
                                380 + 150 * std::cos(0.3f * t + k * 2.3f)};
      plates[i]->depth = 9.0f + std::fmod(k * 0.77f, 6.0f);
    }
  }
};

void BM_PlateLayout(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.ok) {
    state.SkipWithError("no window");
    return;
  }
  PlateCrowd crowd;
  for (FloatingLabel* plate : crowd.plates) plate->SetEnabled(state.range(0) != 0);
  gl::UiLayout layout;
  gl::UiRenderer* ui = rig.window.ui();
  layout.SetLineMeasure(
      [ui](const std::string& text, int px, bool bold) { return ui->MeasureLine(text, px, bold); });
  for (int i = 0; i < 120; ++i) {
    crowd.Step();
    layout.Build(crowd.engine, {1280, 720});
  }
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  long allocations = 0;
  for (auto _ : state) {
    crowd.Step();
    const long before = ThreadAllocations();
    const auto t0 = std::chrono::steady_clock::now();
    layout.Build(crowd.engine, {1280, 720});
    const auto t1 = std::chrono::steady_clock::now();
    allocations += ThreadAllocations() - before;
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  state.counters["median_layout_us"] = Median(us);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<size_t>(us.size(), 1));
}
BENCHMARK(BM_PlateLayout)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(600);

// Where a frame's time goes: the GL work finished at each of the renderer's marks, so
// each span is what its pass costs (the finishing itself keeps the rasteriser from
// overlapping passes: the sum is above a frame's plain time). Median ms per span:
// sim (the engine's frame before drawing, the layout included), each scene pass, ui
// (the interface, less its stage views), stage (the stage views) and present. With
// LP_NUM_THREADS=0 llvmpipe rasterises on this thread and the spans are this thread's
// CPU time (steady on a busy machine); otherwise wall time.
struct PassTimes {
  bool cpu = false;
  double last = 0;
  double spans[10] = {};
  double Now() const {
    return cpu ? ThreadCpuMs()
               : std::chrono::duration<double, std::milli>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
  }
  static void Probe(gl::FramePass pass, void* user) {
    auto& t = *static_cast<PassTimes*>(user);
    glFinish();
    const double now = t.Now();
    t.spans[static_cast<int>(pass)] += now - t.last;
    t.last = now;
  }
};

void BM_FramePasses(benchmark::State& state) {
  Rig& rig = TheRig();
  gl::SceneRenderer* scene = rig.ok ? rig.window.sceneRenderer() : nullptr;
  if (!scene) {
    state.SkipWithError("no window");
    return;
  }
  const char* names[] = {"sim",      "shadow",  "opaque", "sky",   "transparent", "effects",
                         "overlays", "resolve", "ui",     "stage", "present",     "total"};
  constexpr int kSpans = 12;
  std::vector<double> samples[kSpans];
  // RENDER_BENCH_STAND=1: with the lobby's preview cat on its stand over the picture.
  GameObject* stand = std::getenv("RENDER_BENCH_STAND") ? FindAny(*rig.engine, "PreviewStand") : nullptr;
  GameObject* view = stand ? FindAny(*rig.engine, "StandView") : nullptr;
  if (stand && view) {
    stand->SetActive(true);
    view->SetActive(true);
  }
  PassTimes t;
  const char* threads = std::getenv("LP_NUM_THREADS");
  t.cpu = threads && std::strcmp(threads, "0") == 0;
  scene->SetPassProbe(&PassTimes::Probe, &t);
  for (auto _ : state) {
    for (double& s : t.spans) s = 0;
    const double t0 = t.Now();
    t.last = t0;
    rig.engine->Frame(1.0f / 60.0f);
    glFinish();
    const double t1 = t.Now();
    rig.window.Present();
    const double t2 = t.Now();
    for (int i = 0; i < 8; ++i) samples[i].push_back(t.spans[i]);
    // The interface: the span before its first stage view and the rest of the frame.
    samples[8].push_back(t.spans[static_cast<int>(gl::FramePass::StageBegin)] + t1 - t.last);
    samples[9].push_back(t.spans[static_cast<int>(gl::FramePass::Stage)]);
    samples[10].push_back(t2 - t1);
    samples[11].push_back(t2 - t0);
  }
  scene->SetPassProbe(nullptr, nullptr);
  if (stand && view) {
    stand->SetActive(false);
    view->SetActive(false);
  }
  for (int i = 0; i < kSpans; ++i) state.counters[std::string(names[i]) + "_ms"] = Median(samples[i]);
}
BENCHMARK(BM_FramePasses)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(240);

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
