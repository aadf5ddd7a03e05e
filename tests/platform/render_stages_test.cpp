// The cats on their stands and close-ups, in a window under Xvfb, checked on their
// pixels: the lobby's preview cat stays whole over the attract fight with no name
// plate on it, the end screens keep the cat clear of every button at the window
// shapes players have, and the guide shows the skill button with its line.
//
// A cat is found as the pixels that change with its skin between two runs that are
// the same but for the skin; plates as the pixels that change when the bots' plates
// are hidden; buttons as the rectangles the last frame drew them in (the window
// writes them beside the picture).
#include "render_shot.h"

#include "platform/store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using rendertest::Shot;

namespace {

struct ShotRun {
  std::string scene = "lobby";
  int frames = 60;
  std::string actions;
  int width = 1280, height = 720;
  int seed = 7;
  bool keepData = false;
};

struct Box {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0; // picture pixels, rows from the top
};

struct Taken {
  Shot shot;
  std::vector<Box> buttons;
};

// The program under test: the build's, or CATARENA_TEST_BINARY (to look at another build).
std::string Binary() {
  const char* other = std::getenv("CATARENA_TEST_BINARY");
  return other && *other ? other : CATARENA_BINARY;
}

// `catarena --screenshot` in a window of the run's size (the X screen is big enough
// for every shape), with the buttons of the last frame written beside the picture.
Taken Take(const std::string& name, const ShotRun& run) {
  const auto dir = testsupport::TestScratchDir() / name;
  if (!run.keepData) std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto png = dir / "shot.png", buttons = dir / "buttons.txt";
  const std::string actions =
      "resize:" + std::to_string(run.width) + "," + std::to_string(run.height) + "@0;" + run.actions;
  const std::string cmd =
      "CATARENA_SCREENSHOT_ACTIONS='" + actions + "' CATARENA_SCREENSHOT_BUTTONS='" + buttons.string() +
      "' SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 2400x1300x24' " + Binary() + " --screenshot " +
      png.string() + " --frames " + std::to_string(run.frames) + " --scene " + run.scene + " --seed " +
      std::to_string(run.seed) + " --data-dir " + (dir / "data").string() + " --log-level warn > " +
      (dir / "log.txt").string() + " 2>&1";
  Taken t;
  if (std::system(cmd.c_str()) != 0) return t;
  t.shot = rendertest::LoadPng(png);
  std::ifstream in(buttons);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    Box b;
    float x, y, w, h;
    if (words >> b.name >> x >> y >> w >> h) {
      b.x = static_cast<int>(x);
      b.y = static_cast<int>(y);
      b.w = static_cast<int>(w + 0.999f);
      b.h = static_cast<int>(h + 0.999f);
      t.buttons.push_back(b);
    }
  }
  return t;
}

int Difference(const uint8_t* p, const uint8_t* q) {
  return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
}

// Pixels where two pictures differ by at least `threshold` (sum over the channels).
std::vector<uint8_t> DiffMask(const Shot& a, const Shot& b, int threshold) {
  std::vector<uint8_t> mask(static_cast<size_t>(a.width) * a.height, 0);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      mask[static_cast<size_t>(y) * a.width + x] = Difference(a.at(x, y), b.at(x, y)) >= threshold;
  return mask;
}

int Count(const std::vector<uint8_t>& mask) {
  int n = 0;
  for (uint8_t m : mask) n += m;
  return n;
}

// A mask shrunk by `r` pixels: only what lies well inside a shape.
std::vector<uint8_t> Inside(const std::vector<uint8_t>& mask, int width, int height, int r) {
  std::vector<uint8_t> out(mask.size(), 0);
  for (int y = r; y < height - r; ++y)
    for (int x = r; x < width - r; ++x) {
      bool all = true;
      for (int dy = -r; dy <= r && all; dy += r)
        for (int dx = -r; dx <= r && all; dx += r)
          all = mask[static_cast<size_t>(y + dy) * width + (x + dx)] != 0;
      out[static_cast<size_t>(y) * width + x] = all;
    }
  return out;
}

// Cat pixels inside a button's rectangle, per button.
std::string CatOnButtons(const std::vector<uint8_t>& cat, int width, const std::vector<Box>& buttons) {
  std::string out;
  for (const Box& b : buttons) {
    int n = 0;
    for (int y = std::max(b.y, 0); y < b.y + b.h; ++y)
      for (int x = std::max(b.x, 0); x < b.x + b.w && x < width; ++x)
        if (static_cast<size_t>(y) * width + x < cat.size()) n += cat[static_cast<size_t>(y) * width + x];
    if (n > 0) out += " " + b.name + ":" + std::to_string(n);
  }
  return out;
}

class RenderStages : public ::testing::Test {
protected:
  void SetUp() override {
    if (!rendertest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

struct Shape {
  int width, height;
};
const Shape kShapes[] = {{1280, 720}, {2400, 1080}, {720, 1280}};

std::string Tag(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

TEST_F(RenderStages, ThePreviewCatStaysWholeOverTheFightWithNoPlateOnIt) {
  // A frame of the lobby where the attract fight's bots and their plates pass the
  // stand. With the plates hidden, the cat is what follows its skin and the world
  // behind it what follows the seed; the plates are what their hiding takes away.
  const int frames = 180;
  const std::string hidden = "hide:LabelCanvas@3";
  const Taken a = Take("stand_plates", {"lobby", frames});
  const Taken bare = Take("stand_bare", {"lobby", frames, hidden});
  const Taken skin = Take("stand_skin", {"lobby", frames, hidden + ";click:Next@5"});
  const Taken seed = Take("stand_seed", {"lobby", frames, hidden, 1280, 720, 8});
  ASSERT_TRUE(a.shot.ok() && bare.shot.ok() && skin.shot.ok() && seed.shot.ok());
  const int w = a.shot.width, h = a.shot.height;
  const std::vector<uint8_t> cat = DiffMask(bare.shot, skin.shot, 90);
  ASSERT_GT(Count(cat), 4000) << "no preview cat in the lobby";
  // Well inside the cat (its edge is left out: a sprite's border may differ by a
  // texel between two runs)...
  const std::vector<uint8_t> body = Inside(cat, w, h, 4);
  // ...another fight behind it changes nothing: the cat is opaque...
  const std::vector<uint8_t> world = DiffMask(bare.shot, seed.shot, 60);
  // ...and none of the plates' pixels is on it.
  const std::vector<uint8_t> plates = DiffMask(a.shot, bare.shot, 30);
  ASSERT_GT(Count(plates), 300) << "no plates in the lobby";
  int seen = 0, through = 0, onCat = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    seen += body[i];
    through += body[i] && world[i];
    onCat += body[i] && plates[i];
  }
  ASSERT_GT(seen, 2000);
  EXPECT_LT(through, seen / 100) << "the world shows through the preview cat";
  EXPECT_EQ(onCat, 0) << "a name plate is drawn on the preview cat";
}

TEST_F(RenderStages, TheLostScreensCatStandsClearOfEveryButtonAtEveryShape) {
  // The player dropped over the void as the match runs (the fall ends it at once);
  // the carousel's next skin then changes only the cat on its stand (and the
  // counter, which is no button).
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(Tag(s));
    const Taken a = Take("lost_a_" + Tag(s), {"match", 125, "lose@90", s.width, s.height});
    const Taken b = Take("lost_b_" + Tag(s), {"match", 125, "lose@90;click:Next@100", s.width, s.height});
    ASSERT_TRUE(a.shot.ok() && b.shot.ok());
    ASSERT_EQ(a.shot.width, s.width);
    ASSERT_GE(a.buttons.size(), 3u) << "the end screen's buttons were not written";
    const std::vector<uint8_t> cat = DiffMask(a.shot, b.shot, 90);
    ASSERT_GT(Count(cat), s.width * s.height / 400) << "no cat on the lost screen";
    EXPECT_EQ(CatOnButtons(cat, s.width, a.buttons), "") << "the cat covers these buttons (pixels)";
  }
}

TEST_F(RenderStages, TheWinnersCloseUpStandsClearOfEveryButtonAtEveryShape) {
  // The winner wears the body skin stored as the player's: the fourth in one run's
  // saved game, the first in the other's.
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(Tag(s));
    const auto saved = testsupport::TestScratchDir() / ("won_a_" + Tag(s));
    std::filesystem::create_directories(saved / "data");
    ASSERT_TRUE(OpenSqliteStore(saved / "data" / "settings.db")->SetInt("player_skin", 3));
    ShotRun won{"match", 150, "win@90", s.width, s.height};
    const Taken plain = Take("won_b_" + Tag(s), won);
    won.keepData = true;
    const Taken dressed = Take("won_a_" + Tag(s), won);
    ASSERT_TRUE(plain.shot.ok() && dressed.shot.ok());
    ASSERT_FALSE(plain.buttons.empty()) << "the end screen's buttons were not written";
    const std::vector<uint8_t> cat = DiffMask(plain.shot, dressed.shot, 90);
    // A close-up: the winner takes a good part of the picture...
    ASSERT_GT(Count(cat), s.width * s.height / 120) << "no close-up of the winner";
    // ...and none of it is under a button.
    EXPECT_EQ(CatOnButtons(cat, s.width, plain.buttons), "") << "the winner covers these buttons (pixels)";
  }
}

TEST_F(RenderStages, TheGuideShowsTheSkillButtonBesideItsLine) {
  const Taken guide = Take("guide", {"match", 18});
  ASSERT_TRUE(guide.shot.ok());
  // The skill button's orange pill with its lightning, left of centre in the guide's
  // middle row (reference 960 x 540 at 4/3: the row is around y 352)...
  int pill = 0, bolt = 0, text = 0;
  for (int y = 300; y < 410; ++y) {
    for (int x = 230; x < 380; ++x) {
      const uint8_t* p = guide.shot.at(x, y);
      pill += std::abs(p[0] - 255) + std::abs(p[1] - 184) + std::abs(p[2] - 77) < 40;
      bolt += p[0] > 230 && p[1] > 190 && p[2] < 110;
    }
    // ...and white text to its right.
    for (int x = 390; x < 1000; ++x) {
      const uint8_t* p = guide.shot.at(x, y);
      text += p[0] > 235 && p[1] > 235 && p[2] > 235;
    }
  }
  EXPECT_GT(pill, 4000) << "no skill button in the guide";
  EXPECT_GT(bolt, 300) << "no lightning on the guide's skill button";
  EXPECT_GT(text, 1500) << "no line beside the skill button";
}

} // namespace
