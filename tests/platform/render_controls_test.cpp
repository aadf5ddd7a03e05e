// Keys and gamepad buttons through the real window's event queue, seen in the
// picture: the d-pad's focus ring round a button, a held arrow key steering the cat.
#include "render_shot.h"

#include <gtest/gtest.h>

#include <cmath>

using rendertest::Centroid;
using rendertest::DiffCentroid;
using rendertest::MagentaCentroid;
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
  // As the mouse drag's picture test: the key goes down before the countdown ends,
  // a landmark stays where the cat stood when the match began.
  const char* actions = "hold:Right@40;landmark@70";
  ASSERT_TRUE(TakeShot("keys_a", "match", 30).ok());
  ASSERT_TRUE(TakeShot("keys_b", "match", 30, "click:Next@5;click:Next@6;click:Next@7").ok());
  const Shot a = TakeShot("keys_a", "match", 105, actions, /*keepData=*/true);
  const Shot b = TakeShot("keys_b", "match", 105, actions, /*keepData=*/true);
  ASSERT_TRUE(a.ok() && b.ok());
  const Centroid cat = DiffCentroid(a, b, 60);
  const Centroid landmark = MagentaCentroid(a);
  ASSERT_GT(cat.count, 300) << "no cat found";
  ASSERT_GT(landmark.count, 300) << "no landmark found";
  EXPECT_GT(cat.x - landmark.x, 40.0);
  EXPECT_LT(std::abs(cat.y - landmark.y), (cat.x - landmark.x) * 0.5);
}

} // namespace
