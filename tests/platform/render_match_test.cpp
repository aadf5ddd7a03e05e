// A match in a window under Xvfb, checked on its pixels: what marks the player's
// cat and its name plate.
#include "platform/store.h"
#include "render_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using rendertest::Shot;
using rendertest::TakeShot;

namespace {

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
  int height() const { return count ? y1 - y0 + 1 : 0; }
  int width() const { return count ? x1 - x0 + 1 : 0; }
};

// The player's name is drawn in a warm yellow: bright red and green, little blue.
bool Yellow(const uint8_t* p) { return p[0] >= 235 && p[1] >= 195 && p[1] <= 235 && p[2] <= 120; }

// Yellow pixels of `s` where `other` differs: the text that only `s` shows.
Box YellowTextOnlyIn(const Shot& s, const Shot& other) {
  Box b;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const uint8_t *p = s.at(x, y), *q = other.at(x, y);
      if (!Yellow(p) || Yellow(q)) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
      ++b.count;
    }
  return b;
}

// A data folder whose store already holds `name` and the seen guide.
void SeedData(const std::string& shot, const std::string& name) {
  const auto dir = testsupport::TestScratchDir() / shot; // where TakeShot runs it
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");
  auto store = OpenSqliteStore(dir / "data" / "settings.db");
  ASSERT_NE(store, nullptr);
  store->SetString("player_name", name);
  store->SetString("guide", "guided");
}

class RenderMatch : public ::testing::Test {
protected:
  void SetUp() override {
    if (!rendertest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

TEST_F(RenderMatch, ALongPlayerNameStaysOnOneLineOfItsPlate) {
  SeedData("name_short", "Tom");
  SeedData("name_long", "Wolfgang Maximilian Amadeus");
  const Shot shortName = TakeShot("name_short", "match", 40, "", /*keepData=*/true);
  const Shot longName = TakeShot("name_long", "match", 40, "", /*keepData=*/true);
  ASSERT_TRUE(shortName.ok() && longName.ok());
  // The runs differ only in the name, so the names are where the pictures differ.
  const Box a = YellowTextOnlyIn(shortName, longName);
  const Box b = YellowTextOnlyIn(longName, shortName);
  ASSERT_GT(a.count, 30) << "no player name on screen";
  ASSERT_GT(b.count, 30) << "no player name on screen";
  // One line: as tall as the short name (descenders aside), wider, but cut to the plate.
  EXPECT_LE(b.height(), a.height() + 8) << "the long name wrapped onto a second line";
  EXPECT_GT(b.width(), a.width() * 3);
  EXPECT_LT(b.width(), 140 * 4 / 3 + 4);
}

// The floor ring's warm yellow over the floor's cream or mint.
bool RingYellow(const uint8_t* p) {
  return p[0] >= 225 && p[1] >= 190 && p[1] <= 235 && p[2] <= 150 && p[0] - p[2] >= 90;
}

TEST_F(RenderMatch, AYellowRingOnTheFloorMarksThePlayersCat) {
  const Shot s = TakeShot("player_ring", "match", 75);
  ASSERT_TRUE(s.ok());
  // With seed 7 the player is at the middle of the screen at this frame, its name
  // plate above it (rows < 450); the ring lies around its feet.
  int ring = 0, left = 0, right = 0;
  for (int y = 450; y < 600; ++y)
    for (int x = 500; x < 780; ++x)
      if (RingYellow(s.at(x, y))) {
        ++ring;
        (x < 640 ? left : right) += 1;
      }
  EXPECT_GT(ring, 400) << "no ring under the player's cat";
  // Around the cat, not one patch beside it.
  EXPECT_GT(left, ring / 5);
  EXPECT_GT(right, ring / 5);
}

} // namespace
