// Keys and gamepad buttons through the real window's event queue, seen in the
// picture: the d-pad's focus ring round a button, a held arrow key steering the cat.
#include "render_shot.h"

#include <gtest/gtest.h>

#include <cmath>

using rendertest::Shot;
using rendertest::TakeShot;

namespace {

int WhitePixels(const Shot& s, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = s.at(x, y);
      if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++n;
    }
  return n;
}

// Where two pictures differ strongly (the cat between two skins).
struct Spot {
  double x = 0, y = 0;
  int count = 0;
};
Spot Where(const Shot& a, const Shot& b, bool (*keep)(const uint8_t*, const uint8_t*)) {
  Spot c;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!keep(a.at(x, y), b.at(x, y))) continue;
      c.x += x;
      c.y += y;
      ++c.count;
    }
  if (c.count) {
    c.x /= c.count;
    c.y /= c.count;
  }
  return c;
}
bool Differs(const uint8_t* a, const uint8_t* b) {
  int d = 0;
  for (int k = 0; k < 3; ++k) d += std::abs(int(a[k]) - int(b[k]));
  return d >= 60;
}
bool Magenta(const uint8_t* a, const uint8_t*) { return a[0] > 230 && a[1] < 40 && a[2] > 230; }

class RenderControls : public ::testing::Test {
protected:
  void SetUp() override {
    if (!rendertest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

TEST_F(RenderControls, TheDpadFocusIsARingRoundThePlayButton) {
  const Shot plain = TakeShot("focus_plain", "lobby", 30);
  const Shot focused = TakeShot("focus_dpad", "lobby", 30, "pad:dpright@5");
  ASSERT_TRUE(plain.ok() && focused.ok());
  // PLAY (220 x 70 reference at the bottom centre, 4/3 scale): 147 px either side of
  // x 640, its middle 93 px above the bottom. The ring is a few pixels outside it.
  const int left = 640 - 147, right = 640 + 147, mid = 720 - 93;
  EXPECT_GT(WhitePixels(focused, left - 6, mid - 20, left - 1, mid + 20), 60);
  EXPECT_GT(WhitePixels(focused, right + 1, mid - 20, right + 6, mid + 20), 60);
  EXPECT_LT(WhitePixels(plain, left - 6, mid - 20, left - 1, mid + 20), 10);
  // Nowhere else: the top band, where only the title and the demo fight are, is the same.
  EXPECT_EQ(WhitePixels(focused, 0, 0, 1280, 200), WhitePixels(plain, 0, 0, 1280, 200));
}

TEST_F(RenderControls, HoldingRightRunsThePlayerRightInThePicture) {
  // As the mouse drag's picture test: the key goes down before the countdown ends,
  // a landmark stays where the cat stood when the match began.
  const char* actions = "hold:Right@40;landmark@70";
  ASSERT_TRUE(TakeShot("keys_a", "match", 30).ok());
  ASSERT_TRUE(TakeShot("keys_b", "match", 30, "click:Next@5;click:Next@6;click:Next@7").ok());
  const Shot a = TakeShot("keys_a", "match", 105, actions, /*keepData=*/true);
  const Shot b = TakeShot("keys_b", "match", 105, actions, /*keepData=*/true);
  ASSERT_TRUE(a.ok() && b.ok());
  const Spot cat = Where(a, b, Differs);
  const Spot landmark = Where(a, a, Magenta);
  ASSERT_GT(cat.count, 300) << "no cat found";
  ASSERT_GT(landmark.count, 300) << "no landmark found";
  EXPECT_GT(cat.x - landmark.x, 40.0);
  EXPECT_LT(std::abs(cat.y - landmark.y), (cat.x - landmark.x) * 0.5);
}

} // namespace
