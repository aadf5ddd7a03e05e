// The real game in a window under Xvfb (Mesa's software renderer): structural
// checks on screenshots, not golden images. Runs with a fixed seed and frame
// time are deterministic, so two runs that differ in one input differ on screen
// only where that input shows.
#include "render_shot.h"

#include <gtest/gtest.h>

#include <cmath>

using rendertest::Centroid;
using rendertest::DiffCentroid;
using rendertest::IsMagenta;
using rendertest::MagentaCentroid;
using rendertest::RegionDiff;
using rendertest::Shot;
using rendertest::TakeShot;
using rendertest::WhitePixels;

namespace {

// The markers' faces that turn away from the camera.
bool IsGreen(const uint8_t* p) { return p[0] < 40 && p[1] > 230 && p[2] < 40; }

class RenderScreens : public ::testing::Test {
protected:
  void SetUp() override {
    if (!rendertest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

TEST_F(RenderScreens, LobbyShowsTextAndThePreviewCatTakesTheChosenSkin) {
  const Shot first = TakeShot("lobby_a", "lobby", 60);
  const Shot next = TakeShot("lobby_b", "lobby", 60, "click:Next@5");
  ASSERT_TRUE(first.ok() && next.ok());
  EXPECT_EQ(first.width, 1280);
  EXPECT_EQ(first.height, 720);
  // Title, buttons and counter are drawn text (white with outlines) in the top
  // band and the bottom band.
  EXPECT_GT(WhitePixels(first, 0, 0, 1280, 200, 235), 400);
  EXPECT_GT(WhitePixels(first, 0, 450, 1280, 720, 235), 400);
  // The next skin changes the preview cat (and the counter) in the lower middle,
  // and nothing in the top band where only the demo fight and the title are.
  EXPECT_GT(RegionDiff(first, next, 320, 360, 960, 720), 0.5);
  EXPECT_LT(RegionDiff(first, next, 0, 0, 1280, 200), 0.05);
}

TEST_F(RenderScreens, MatchPlayerIsNearTheCentreInItsSkinColour) {
  // The player wears the stored skin: a first run picks a skin and starts a match
  // (which stores it), the second plays with it. Both runs have the same history
  // but for the skin buttons.
  ASSERT_TRUE(TakeShot("match_a", "match", 30).ok());
  ASSERT_TRUE(TakeShot("match_b", "match", 30, "click:Next@5;click:Next@6;click:Next@7").ok());
  const Shot a = TakeShot("match_a", "match", 75, "", /*keepData=*/true);
  const Shot b = TakeShot("match_b", "match", 75, "", /*keepData=*/true);
  ASSERT_TRUE(a.ok() && b.ok());
  const Centroid c = DiffCentroid(a, b, 60);
  ASSERT_GT(c.count, 300) << "the player's body colour does not follow the skin";
  EXPECT_NEAR(c.x, a.width / 2.0, a.width * 0.15);
  EXPECT_NEAR(c.y, a.height / 2.0, a.height * 0.25);
}

TEST_F(RenderScreens, DraggingRightRunsThePlayerRightInThePicture) {
  // The mouse goes down at the centre and moves right through the window's events,
  // which turns the waiting cat.
  rendertest::ExpectTheCatRunsRightInThePicture("steer", "drag:200,0");
}

TEST_F(RenderScreens, AnObjectOnTheCameraRightIsDrawnOnThePictureRightFacingOut) {
  // A flat cube hung right of and above the camera's view axis, magenta where it
  // faces the camera and green where it turns away: culling the wrong faces would
  // show the cube's far inside.
  const Shot s = TakeShot("marker", "match", 40, "marker:2.5,1.5,10@30");
  ASSERT_TRUE(s.ok());
  const Centroid magenta = MagentaCentroid(s);
  int leftHalf = 0, green = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      if (x < s.width / 2) leftHalf += IsMagenta(s.at(x, y));
      green += IsGreen(s.at(x, y));
    }
  ASSERT_GT(magenta.count, 500) << "the marker is not drawn";
  EXPECT_EQ(green, 0) << "faces turned away from the camera are drawn";
  EXPECT_EQ(leftHalf, 0);
  EXPECT_GT(magenta.x, s.width * 0.6);
  EXPECT_LT(magenta.y, s.height * 0.4); // rows count down from the top
}

TEST_F(RenderScreens, ToastAppearsBottomCentreAndFades) {
  const Shot plain = TakeShot("toast_plain_60", "lobby", 60);
  const Shot shown = TakeShot("toast_shown_60", "lobby", 60, "toast:Press back again to quit@10");
  const Shot plainLate = TakeShot("toast_plain_200", "lobby", 200);
  const Shot gone = TakeShot("toast_gone_200", "lobby", 200, "toast:Press back again to quit@10");
  ASSERT_TRUE(plain.ok() && shown.ok() && plainLate.ok() && gone.ok());
  // Bottom centre, above the buttons there: a dark pill with white text while it shows...
  EXPECT_GT(RegionDiff(plain, shown, 400, 380, 880, 700), 4.0);
  EXPECT_LT(RegionDiff(plain, shown, 0, 0, 1280, 300), 0.05);
  // ...and nothing left of it 2.4 s after it went up.
  EXPECT_LT(RegionDiff(plainLate, gone, 0, 0, 1280, 720), 0.05);
  // The game's own toast (the back key in the lobby) goes through the device.
  const Shot back = TakeShot("toast_back_60", "lobby", 60, "back@10");
  ASSERT_TRUE(back.ok());
  EXPECT_GT(RegionDiff(plain, back, 400, 380, 880, 700), 4.0);
}

TEST_F(RenderScreens, ToastStandsClearOfTheEndScreenButtons) {
  // Lost by frame 400 (see the end path); the toast goes up at 440 and still shows at 480.
  const Shot plain = TakeShot("toast_end_plain", "end", 480);
  const Shot shown = TakeShot("toast_end_shown", "end", 480, "toast:Press back again to quit@440");
  ASSERT_TRUE(plain.ok() && shown.ok());
  const Centroid toast = DiffCentroid(plain, shown, 60);
  ASSERT_GT(toast.count, 2000) << "no toast on the end screen";
  EXPECT_NEAR(toast.x, 640, 40);
  // PLAY AGAIN and the skin arrows at 1280 x 720 (rows from the top): untouched.
  EXPECT_LT(RegionDiff(plain, shown, 467, 580, 813, 673), 0.05) << "the toast covers PLAY AGAIN";
  EXPECT_LT(RegionDiff(plain, shown, 430, 483, 503, 557), 0.05) << "the toast covers a skin arrow";
  EXPECT_LT(RegionDiff(plain, shown, 777, 483, 850, 557), 0.05) << "the toast covers a skin arrow";
}

} // namespace
