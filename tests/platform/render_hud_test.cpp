// The HUD in a window under Xvfb, checked on its pixels: the skill button while it
// cools down.
#include "render_shot.h"

#include <gtest/gtest.h>

#include <cstdlib>

using rendertest::Shot;
using rendertest::TakeShot;

namespace {

class RenderHud : public ::testing::Test {
protected:
  void SetUp() override {
    if (!rendertest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

TEST_F(RenderHud, TheSkillButtonShowsItsIconWhileItCoolsDown) {
  // A second into the match the gauge has barely begun its sweep from twelve
  // o'clock, clockwise: the button's left half is all still to fill. While it cools
  // the button is a dark slate, under the dimmed icon and the seconds left in white.
  const Shot s = TakeShot("skill_cooling", "match", 90);
  ASSERT_TRUE(s.ok());
  // The button (110 x 110 reference at the bottom right, 4/3 scale) is centred 120 px
  // in from the right and from the bottom; its icon is 133 px across.
  const int cx = 1280 - 120, cy = 720 - 120;
  int marked = 0, white = 0, area = 0;
  for (int y = cy - 55; y < cy + 55; ++y)
    for (int x = cx - 60; x < cx - 4; ++x) {
      const uint8_t* p = s.at(x, y);
      // Anything but the cooling button's plain slate (61, 56, 84).
      marked += std::abs(p[0] - 61) + std::abs(p[1] - 56) + std::abs(p[2] - 84) > 40;
      white += p[0] > 225 && p[1] > 225 && p[2] > 225;
      ++area;
    }
  EXPECT_GT(marked, area / 10) << "the cooling skill button is a blank square";
  EXPECT_LT(marked, area * 2 / 3) << "the button is not drawn";
  EXPECT_GT(white, area / 25) << "no seconds left on the button";
}

} // namespace
