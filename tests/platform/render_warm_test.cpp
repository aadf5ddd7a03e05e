// The frame the start draws out of sight (GameWindow::WarmNext, a pass a start step):
// it leaves no mark a player could see, the GL state it leaves does not change the
// first frames, and the start's steps take it between the art and the scenes.
#include "app/window/WindowStart.h"
#include "content/Scenes.h"
#include "content/art/ArtCatalog.h"
#include "content/art/SpriteLibrary.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ImageFiles.h"
#include "support/GameInWindow.h"
#include "support/XvfbRerun.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The game booted in a new window to its first lobby frames, with or without the warm
// frame before it; the pixels of each frame drawn.
std::vector<std::vector<uint8_t>> FirstFrames(bool warm, int frames) {
  SceneController::ResetProcessFlagsForTests();
  std::vector<std::vector<uint8_t>> shots;
  sdl::GameWindow window;
  sdl::WindowConfig config;
  config.vsync = false;
  std::string why;
  if (!window.Open(config, &why)) {
    ADD_FAILURE() << "no window: " << why;
    return shots;
  }
  window.SetSpriteResolver([](std::string_view name) { return art::LoadSprite(name, DecodeImageFile); });
  const art::ArtCatalog art = art::SharedArt();
  window.Preload(art.materials, art.meshes);
  if (warm) {
    int pieces = 1;
    while (window.WarmNext()) ++pieces;
    EXPECT_GT(pieces, 5) << "the scene's passes and the interface, a piece each";
    EXPECT_FALSE(window.WarmNext()) << "drawn once";
  }
  Engine engine;
  RegisterScenes(engine.scenes());
  window.Attach(engine);
  engine.scenes().LoadSceneNow(kBootstrapScene);
  for (int i = 0; i < frames; ++i) {
    engine.Frame(kDt);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window.ReadPixels(rgba, w, h));
    shots.push_back(std::move(rgba));
    window.Present();
  }
  window.Detach();
  SceneController::ResetProcessFlagsForTests();
  return shots;
}

size_t PixelsApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return a.size() / 4 + 1;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); i += 4)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
  return n;
}

} // namespace

// The warm frame draws one pixel of the back buffer only (the corner the first frame
// clears), with the interface's part see-through: the rest of the picture is untouched.
TEST(RenderWarm, DrawsNothingButTheCornerPixel) {
  if (testsupport::RanUnderXvfb()) return;
  sdl::GameWindow window;
  ASSERT_TRUE(testsupport::OpenWindow(window));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  std::vector<uint8_t> before, after;
  int w = 0, h = 0;
  ASSERT_TRUE(window.ReadPixels(before, w, h));
  while (window.WarmNext()) {}
  ASSERT_TRUE(window.ReadPixels(after, w, h));
  ASSERT_EQ(before.size(), after.size());
  size_t changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      const bool corner = x == 0 && y == h - 1; // rows top first: GL's (0, 0) is the last row's first
      if (!corner &&
          (before[i] != after[i] || before[i + 1] != after[i + 1] || before[i + 2] != after[i + 2]))
        ++changed;
    }
  EXPECT_EQ(changed, 0u) << "of " << w << "x" << h;
}

// The first frames (the bootstrap's, the lobby's first and the next) are the same
// picture, pixel for pixel, whether the warm frame came before them or not: the state
// it leaves (framebuffer, scissor, blending, depth, culling, bound arrays) is the
// state a frame starts from, and its corner pixel is drawn over.
TEST(RenderWarm, TheFirstFramesAreTheSamePictureWithTheWarmFrameBefore) {
  if (testsupport::RanUnderXvfb()) return;
  const auto cold = FirstFrames(false, 3);
  const auto warmed = FirstFrames(true, 3);
  ASSERT_EQ(cold.size(), 3u);
  ASSERT_EQ(warmed.size(), 3u);
  for (size_t f = 0; f < cold.size(); ++f)
    EXPECT_EQ(PixelsApart(cold[f], warmed[f]), 0u) << "frame " << f + 1;
}

// The start's steps draw the warm frame a piece a step after the art and before the
// scenes: a page gives each step an animation frame of its own.
TEST(RenderWarm, TheStartDrawsItAPieceAStepBeforeTheScenes) {
  if (testsupport::RanUnderXvfb()) return;
  SceneController::ResetProcessFlagsForTests();
  sdl::GameWindow window;
  sdl::WindowConfig config;
  config.vsync = false;
  Engine* made = nullptr;
  WindowStartSteps steps(
      window, config,
      [&made](sdl::ToastOverlay&) {
        SessionSetup s;
        s.engine = std::make_unique<Engine>();
        RegisterScenes(s.engine->scenes());
        made = s.engine.get();
        return s;
      },
      [] { return art::ArtCatalog{}; });
  int stepCount = 0, stepsWithoutScene = 0;
  while (steps.Step(std::chrono::steady_clock::duration::max())) {
    ++stepCount;
    if (made && made->scenes().sceneCount() == 0) ++stepsWithoutScene;
  }
  ASSERT_TRUE(steps.result().windowOpen) << steps.result().session.error;
  ASSERT_NE(made, nullptr);
  EXPECT_GT(made->scenes().sceneCount(), 0) << "the bootstrap scene is loaded at the end";
  EXPECT_FALSE(window.WarmNext()) << "every piece was drawn in the start";
  // The window, the session, the art (none here) and the scenes, and a step a piece.
  EXPECT_GE(stepCount, 3 + 6);
  EXPECT_GE(stepsWithoutScene, 6) << "the pieces come before the scenes";
  window.Detach();
  SceneController::ResetProcessFlagsForTests();
}
