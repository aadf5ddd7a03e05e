// The window opens where it was left, on a display that exists: saved geometry is
// read defensively and fitted to the displays of this start.
#include "platform/engine.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/WindowGeometry.h"
#include "platform/store.h"
#include "support/XvfbRerun.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using sdl::WindowRect;

// One row of the table below: a saved rectangle, the displays present at this start with the
// primary first, and where the window should end up.
struct FitCase {
  std::string name;
  WindowRect saved;
  std::vector<WindowRect> displays;
  WindowRect expected;
};

// Covers the choice of display and then the fit inside it. Hanging off the right, 1500 + 1280
// passes 1920, so x becomes 1920 - 1280 = 640. With no overlap at all the window is centred on the
// primary: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180. Across two displays the larger
// share wins: from x = 1800, 120 columns lie on the laptop and 1160 on the right monitor, so x
// moves to 1920.
TEST(WindowGeometry, TheSavedRectangleIsFittedToTheDisplaysThereAre) {
  const WindowRect laptop{0, 0, 1920, 1080};
  const WindowRect right{1920, 0, 2560, 1440}; // a monitor to the right
  const WindowRect left{-1280, 100, 1280, 1024};
  const FitCase cases[] = {
      {"on the display: kept", {100, 80, 1280, 720}, {laptop}, {100, 80, 1280, 720}},
      {"hanging off the right edge: pulled in", {1500, 80, 1280, 720}, {laptop}, {640, 80, 1280, 720}},
      {"above the top: pulled down", {100, -300, 800, 600}, {laptop}, {100, 0, 800, 600}},
      {"on the unplugged monitor: centred on the primary",
       {2500, 200, 1280, 720},
       {laptop},
       {320, 180, 1280, 720}},
      {"on the monitor still there: kept there",
       {2500, 200, 1280, 720},
       {laptop, right},
       {2500, 200, 1280, 720}},
      {"mostly on the right one: stays on it",
       {1800, 200, 1280, 720},
       {laptop, right},
       {1920, 200, 1280, 720}},
      {"on a monitor left of the primary", {-1000, 300, 800, 600}, {laptop, left}, {-1000, 300, 800, 600}},
      {"bigger than the display: shrunk to it", {0, 0, 3840, 2160}, {laptop}, {0, 0, 1920, 1080}},
      {"smaller than the window allows: grown", {10, 10, 40, 30}, {laptop}, {10, 10, 320, 180}},
      {"far beyond every number", {2000000000, -2000000000, 1280, 720}, {laptop}, {320, 180, 1280, 720}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 320 x 180 is the smallest window allowed, which is what the 40 x 30 case grows to.
    const std::optional<WindowRect> fit = sdl::FitToDisplays(c.saved, c.displays, 320, 180);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(*fit, c.expected) << fit->x << "," << fit->y << " " << fit->w << "x" << fit->h;
  }
  // With no display, or only one of zero size, there is nothing to fit to and the result is empty
  // rather than a made-up rectangle.
  EXPECT_FALSE(sdl::FitToDisplays({0, 0, 800, 600}, {}, 320, 180).has_value());
  EXPECT_FALSE(sdl::FitToDisplays({0, 0, 800, 600}, {{0, 0, 0, 0}}, 320, 180).has_value());
}

TEST(WindowGeometry, StoredTextRoundTripsAndBadTextIsNoGeometry) {
  // The negative x is deliberate: a window on a monitor left of the primary has one, so the parser
  // must accept it.
  const sdl::WindowGeometry g{-40, 120, 1024, 600, true};
  const std::optional<sdl::WindowGeometry> back = sdl::ParseWindowGeometry(sdl::WriteWindowGeometry(g));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->rect(), g.rect());
  EXPECT_TRUE(back->fullscreen);
  // Text that is not JSON or not an object, a value of the wrong type, sizes that are zero,
  // negative or too large for a 32-bit int, and an object cut off before its end.
  for (const char* bad :
       {"", "garbage", "[1,2,3]", R"({"x":"left","width":800,"height":600})",
        R"({"x":0,"y":0,"width":0,"height":600})", R"({"x":0,"y":0,"width":800,"height":-1})",
        R"({"width":800,"height":99999999999})", R"({"x":0,"y":0)"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(sdl::ParseWindowGeometry(bad).has_value());
  }
}

// A real window under Xvfb (one 1280 x 720 screen).
class WindowGeometryOnScreen : public ::testing::Test {
protected:
  std::unique_ptr<Store> store = MakeMemoryStore();

  // Opens a small window without multisampling or vsync and with a small shadow map. It returns a
  // bool because an ASSERT cannot be used in a function that returns a value; callers leave the
  // test on false.
  bool Open(sdl::GameWindow& window) {
    sdl::WindowConfig config;
    config.width = 640;
    config.height = 360;
    config.msaaSamples = 0;
    config.shadowMapSize = 256;
    config.vsync = false;
    std::string why;
    const bool ok = window.Open(config, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
  }
  // Asks SDL where the window really is, through the current GL context, so a window must have
  // been opened first.
  static WindowRect Placed() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    WindowRect r;
    SDL_GetWindowPosition(w, &r.x, &r.y);
    SDL_GetWindowSize(w, &r.w, &r.h);
    return r;
  }
};

TEST_F(WindowGeometryOnScreen, AWindowLeftOnAMissingMonitorOpensOnTheScreenThereIs) {
  if (testsupport::RanUnderXvfb()) return;
  // Position and width both miss the 1280 x 720 screen, while the height of 400 fits. The test can
  // so tell shrinking one side from replacing the whole rectangle.
  store->SetString(sdl::kWindowGeometryKey,
                   R"({"x":3000,"y":1500,"width":5000,"height":400,"fullscreen":false})");
  sdl::GameWindow window;
  if (!Open(window)) return;
  window.RestoreGeometry(*store);
  SDL_Rect screen;
  // The usable bounds can be smaller than the screen, so the limits are read from SDL instead of
  // written as 1280 x 720.
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &screen), 0);
  const WindowRect r = Placed();
  EXPECT_LE(r.w, screen.w);
  EXPECT_EQ(r.h, 400);
  EXPECT_GE(r.x, screen.x);
  EXPECT_GE(r.y, screen.y);
  EXPECT_LE(r.x + r.w, screen.x + screen.w);
  EXPECT_LE(r.y + r.h, screen.y + screen.h);
  EXPECT_FALSE(window.fullscreen());
}

TEST_F(WindowGeometryOnScreen, FullscreenIsRestoredAndTheWindowedRectangleKept) {
  if (testsupport::RanUnderXvfb()) return;
  store->SetString(sdl::kWindowGeometryKey, R"({"x":50,"y":40,"width":800,"height":450,"fullscreen":true})");
  sdl::GameWindow window;
  if (!Open(window)) return;
  window.RestoreGeometry(*store);
  EXPECT_TRUE(window.fullscreen());
  // Saved while fullscreen: the rectangle to come back to, not the screen's.
  store->DeleteKey(sdl::kWindowGeometryKey);
  // The stored key was deleted just before, so what is parsed next can only come from this save
  // and not from the text the test put in.
  window.SaveGeometry(*store);
  std::optional<sdl::WindowGeometry> saved =
      sdl::ParseWindowGeometry(store->GetString(sdl::kWindowGeometryKey));
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->fullscreen);
  EXPECT_EQ(saved->width, 800);
  EXPECT_EQ(saved->height, 450);
  window.SetFullscreen(false);
  EXPECT_FALSE(window.fullscreen());
  // The same key is written again, now from the windowed state, so the flag must change to false.
  window.SaveGeometry(*store);
  saved = sdl::ParseWindowGeometry(store->GetString(sdl::kWindowGeometryKey));
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(saved->fullscreen);
}

} // namespace
