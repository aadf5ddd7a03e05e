// Cost of a match's name labels in the window's text path. Thirteen labels
// (names in nine scripts, one cut with an ellipsis) laid out as the UI renderer
// lays them out each frame: the shaped line found by its text, and each glyph's
// image found in the atlas, for the outline and the face.
//   BM_LabelsSteady   a frame once everything is shaped and drawn (ns, allocations)
//   BM_LabelsCold     the same with nothing kept: shaping and rasterising every frame
//   BM_WindowLabels   under a display: the UI's CPU time per frame of the real window
//                     with the thirteen names against thirteen blank labels, and the
//                     heap allocations of a steady window frame (the GL driver's and
//                     X's included: the text path's own are BM_LabelsSteady's)
// Run the window one under xvfb-run -a -s "-screen 0 1280x720x24" text_bench.
#include "AllocationCounter.h"

#include "platform/engine.h"
#include "platform/gl/UiAtlas.h"
#include "platform/gl/UiRenderer.h"
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/GameWindow.h"
#include "platform/ui.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kNames = {
    "Zo\u00eb",
    "\u0645\u062d\u0645\u062f",
    "\u0634\u06cc\u0631\u06cc\u0646",
    "\u05e9\u05e8\u05d4",
    "\u0905\u0928\u0940\u0924\u093e",
    "\u0e2a\u0e21\u0e0a\u0e32\u0e22",
    "\u674e\u5c0f\u9f99",
    "\u3055\u304f\u3089",
    "Ali \u0639\u0644\u064a",
    "Kit \U0001F600",
    "\u0410\u043d\u043d\u0430",
    "Maximiliana",
    "\u0645\u062d\u0645\u062f \u0639\u0628\u062f \u0627\u0644\u0631\u062d\u0645\u0646",
};
constexpr int kPx = 24;

// One frame of the labels' text: what DrawText asks of the fonts for each label.
double LayOut(sdl::FontAtlas& fonts, gl::UiAtlas& atlas) {
  double x = 0;
  fonts.TrimShapes();
  for (const std::string& name : kNames) {
    const sdl::ShapedLine& line = fonts.Shape(name, kPx, true);
    for (int outline : {2, 0})
      for (const sdl::ShapedGlyph& g : line.glyphs)
        if (const sdl::GlyphInfo* info = fonts.Glyph(g, kPx, true, outline, atlas)) x += g.x + info->left;
  }
  return x;
}

struct Fonts {
  sdl::FontAtlas fonts;
  gl::UiAtlas atlas;
  bool ok = false;
  Fonts() { ok = fonts.Init(); }
};

void BM_LabelsSteady(benchmark::State& state) {
  Fonts f;
  if (!f.ok) {
    state.SkipWithError("no font");
    return;
  }
  LayOut(f.fonts, f.atlas);
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long before = ThreadAllocations();
    benchmark::DoNotOptimize(LayOut(f.fonts, f.atlas));
    allocations += ThreadAllocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max(1L, frames));
}
BENCHMARK(BM_LabelsSteady)->Unit(benchmark::kMicrosecond);

void BM_LabelsCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Fonts>();
    if (!f->ok) {
      state.SkipWithError("no font");
      return;
    }
    // Open every face of the chain first: the figure is shaping and drawing, not file reading.
    LayOut(f->fonts, f->atlas);
    auto fresh = std::make_unique<gl::UiAtlas>();
    // A fresh atlas page and no shaped lines: everything is made again.
    f->fonts.TrimShapes(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(LayOut(f->fonts, *fresh));
  }
}
BENCHMARK(BM_LabelsCold)->Unit(benchmark::kMicrosecond)->Iterations(20);

// The real window with thirteen floating labels in the middle of the screen.
struct WindowRig {
  sdl::GameWindow window;
  std::unique_ptr<Engine> engine;
  std::vector<Text*> texts;
  bool ok = false;
};

WindowRig& TheWindow() {
  static WindowRig rig;
  static bool opened = false;
  if (opened) return rig;
  opened = true;
  std::string why;
  sdl::WindowConfig config;
  config.vsync = false;
  if (!rig.window.Open(config, &why)) return rig;
  rig.engine = std::make_unique<Engine>();
  rig.engine->scenes().Register(0, "Labels", [](Scene& s) {
    GameObject* canvas = s.CreateRoot("Canvas");
    canvas->AddComponent<Canvas>();
    for (size_t i = 0; i < kNames.size(); ++i) {
      GameObject* label = canvas->CreateChild("Label");
      auto* point = label->AddComponent<UiPanel>();
      point->screenPosition = true;
      point->screenPoint = {60.0f + static_cast<float>(i % 4) * 300.0f,
                            620.0f - static_cast<float>(i / 4) * 120.0f};
      point->size = {0, 0};
      auto* text = label->CreateChild("Name")->AddComponent<Text>();
      text->text = kNames[i];
      text->align = TextAlign::Left;
      text->pivot = {0, 0};
      text->size = {140, 24};
      text->fontSize = 18;
      text->bold = true;
      text->outlineColor = {0.1f, 0.1f, 0.16f, 0.85f};
      TheWindow().texts.push_back(text);
    }
  });
  rig.window.Attach(*rig.engine);
  rig.engine->scenes().LoadSceneNow(0);
  rig.ok = true;
  return rig;
}

double MedianUiMs(WindowRig& rig, int frames, long* allocations) {
  std::vector<double> ms;
  long allocs = 0;
  for (int i = 0; i < frames; ++i) {
    const long before = ThreadAllocations();
    rig.engine->Frame(1.0f / 60.0f);
    allocs += ThreadAllocations() - before;
    rig.window.Present();
    ms.push_back(rig.window.lastFrame().renderCpuMs);
  }
  if (allocations) *allocations = allocs;
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void BM_WindowLabels(benchmark::State& state) {
  WindowRig& rig = TheWindow();
  if (!rig.ok) {
    state.SkipWithError("no display");
    return;
  }
  double named = 0, blank = 0;
  long allocations = 0, blankAllocations = 0, frames = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < rig.texts.size(); ++i) rig.texts[i]->text = kNames[i];
    MedianUiMs(rig, 10, nullptr); // shaped and drawn once
    long a = 0;
    named += MedianUiMs(rig, 60, &a);
    allocations += a;
    frames += 60;
    for (Text* t : rig.texts) t->text.assign(1, ' ');
    MedianUiMs(rig, 10, nullptr);
    blank += MedianUiMs(rig, 60, &a);
    blankAllocations += a;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["render_ms_named"] = named / n;
  state.counters["render_ms_blank"] = blank / n;
  state.counters["text_layout_ms"] = (named - blank) / n;
  state.counters["window_allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["blank_allocs_per_frame"] =
      static_cast<double>(blankAllocations) / static_cast<double>(frames);
}
BENCHMARK(BM_WindowLabels)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (TheWindow().ok) TheWindow().window.Detach();
  benchmark::Shutdown();
  return 0;
}
