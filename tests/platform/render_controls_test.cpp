// Keys and gamepad buttons through the real window's event queue, seen in the
// picture: the d-pad's focus ring round a button, a held arrow key steering the cat.
#include "render_shot.h"

#include <gtest/gtest.h>

using rendertest::Shot;
using rendertest::TakeShot;
using rendertest::WhitePixels;

namespace {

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
  EXPECT_GT(WhitePixels(focused, left - 6, mid - 20, left - 1, mid + 20, 240), 60);
  EXPECT_GT(WhitePixels(focused, right + 1, mid - 20, right + 6, mid + 20, 240), 60);
  EXPECT_LT(WhitePixels(plain, left - 6, mid - 20, left - 1, mid + 20, 240), 10);
  // Nowhere else: the top band, where only the title and the demo fight are, is the same.
  EXPECT_EQ(WhitePixels(focused, 0, 0, 1280, 200, 240), WhitePixels(plain, 0, 0, 1280, 200, 240));
}

TEST_F(RenderControls, HoldingRightRunsThePlayerRightInThePicture) {
  // As the mouse drag's picture test, with the key held down instead.
  rendertest::ExpectTheCatRunsRightInThePicture("keys", "hold:Right");
}

} // namespace
