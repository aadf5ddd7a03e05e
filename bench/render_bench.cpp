// Frame cost of a full match's picture in the window: the art showcase arena
// (platform, 13 cats with accessories, effects, 13 name plates, the player's ring,
// HUD) drawn at 1280 x 720 by the real renderer. Needs a display: run under
//   xvfb-run -a -s "-screen 0 1280x720x24" render_bench [--png=FILE]
// Reports the median wall time per frame (simulation + render + GPU finish),
// the render hook's CPU time and the draw calls per frame.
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
#include <memory>
#include <string>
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
    SetImageDecoder(DecodeImageFile);
    r.window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name); });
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
