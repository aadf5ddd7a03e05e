// How hits and the skill look in a window under Xvfb, read from real pixels: a
// bump the player is in shakes the picture (a bump between bots does not), and the
// skill's dash shows while it runs and is gone after.
#include "render_shot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using rendertest::Shot;

namespace {

// One window session of the match; returns the frames its "shot:NAME@F" actions
// wrote (empty pictures for those missing). `dt` is the fixed frame time.
std::map<std::string, Shot> TakeShots(const std::string& name, int frames, const std::string& actions,
                                      const std::vector<std::string>& shots, const std::string& dt) {
  const auto dir = testsupport::TestScratchDir() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string cmd = "CATARENA_SCREENSHOT_ACTIONS='" + actions +
                          "' SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' " +
                          std::string(CATARENA_BINARY) + " --screenshot " + (dir / "last.png").string() +
                          " --frames " + std::to_string(frames) + " --scene match --seed 7 --fixed-dt " + dt +
                          " --data-dir " + (dir / "data").string() + " --log-level warn > " +
                          (dir / "log.txt").string() + " 2>&1";
  std::map<std::string, Shot> out;
  if (std::system(cmd.c_str()) != 0) return out;
  for (const std::string& s : shots) out[s] = rendertest::LoadPng(dir / (s + ".png"));
  return out;
}

// The shift (within `reach` pixels) that best lays the magenta marker of `from` onto
// that of `to`: the one under which most of their marker pixels meet. Robust to a plate
// or an effect drawn over part of the marker.
struct Shift {
  int dx = 0, dy = 0;
  double met = 0; // share of `from`'s marker pixels that meet under the shift
  double length() const { return std::sqrt(double(dx * dx + dy * dy)); }
};

Shift MarkerShift(const Shot& from, const Shot& to, int reach) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < from.height; ++y)
    for (int x = 0; x < from.width; ++x)
      if (rendertest::IsMagenta(from.at(x, y))) pixels.emplace_back(x, y);
  Shift best;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      long met = 0;
      for (const auto& [x, y] : pixels) {
        const int u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < to.width && v < to.height && rendertest::IsMagenta(to.at(u, v))) ++met;
      }
      const double share = pixels.empty() ? 0.0 : double(met) / double(pixels.size());
      if (share > best.met + 1e-9 ||
          (share >= best.met - 1e-9 && std::abs(dx) + std::abs(dy) < std::abs(best.dx) + std::abs(best.dy)))
        best = {dx, dy, share};
    }
  return best;
}

// The skill's electric blue at full strength (its aura and the pool of light under
// the cat): bluer and less red than the sky, the floors or the bots' skill gauges.
bool DashBlue(const uint8_t* p) { return p[2] >= 225 && p[0] <= 100 && p[1] >= 150 && p[1] <= 215; }

int DashPixels(const Shot& s) {
  int n = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) n += DashBlue(s.at(x, y));
  return n;
}

class RenderFeel : public ::testing::Test {
protected:
  void SetUp() override {
    if (!rendertest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

} // namespace

// A marker hangs in front of the camera, so it stands still in the picture whatever the
// rig does; only a turn of the drawn view moves it. A bot set against the player's cat
// (the contact rules then run as in play) moves it for a moment; two bots set against
// each other do not.
TEST_F(RenderFeel, APlayersBumpShakesThePictureAndABotsBumpDoesNot) {
  const std::vector<std::string> names = {"before", "hit95", "hit96", "hit97", "hit98", "after"};
  const std::string shots =
      "shot:before@94;shot:hit95@95;shot:hit96@96;shot:hit97@97;shot:hit98@98;shot:after@130";
  for (const std::string who : {"player", "bots"}) {
    SCOPED_TRACE(who);
    auto s =
        TakeShots("shake_" + who, 131, "marker:0,3,10@70;bump:" + who + "@95;" + shots, names, "0.0166667");
    for (const auto& n : names) ASSERT_TRUE(s[n].ok()) << n;
    ASSERT_GT(rendertest::MagentaCentroid(s["before"]).count, 2000) << "no marker in the picture";
    double most = 0;
    for (const char* hit : {"hit95", "hit96", "hit97", "hit98"}) {
      const Shift moved = MarkerShift(s["before"], s[hit], 30);
      EXPECT_GT(moved.met, 0.9) << hit << ": the marker is not found again";
      most = std::max(most, moved.length());
    }
    const Shift settled = MarkerShift(s["before"], s["after"], 30);
    EXPECT_EQ(settled.length(), 0.0) << "the picture is still displaced half a second later";
    if (who == "player") {
      EXPECT_GE(most, 3.0) << "a bump the player is in does not shake the picture";
    } else {
      EXPECT_EQ(most, 0.0) << "a bump between bots shook the picture";
    }
  }
}

// The cat runs a small square on the platform until the skill is ready, then the
// space key fires it: its blue aura shows while it runs and is gone after.
TEST_F(RenderFeel, TheDashShowsWhileTheSkillRunsAndIsGoneAfter) {
  // At 20 frames a second: the match plays from about frame 40, the skill is ready 10 s
  // later (frame 240); it runs for half a second (10 frames).
  std::string actions;
  const char* turns[] = {"150,0", "0,150", "-150,0", "0,-150"};
  for (int f = 40, k = 0; f <= 270; f += 16, ++k)
    actions += std::string("drag:") + turns[k % 4] + "@" + std::to_string(f) + ";";
  actions += "key:Space@250;shot:before@249;shot:running@251;shot:gone@266";
  auto s = TakeShots("dash", 267, actions, {"before", "running", "gone"}, "0.05");
  for (const char* n : {"before", "running", "gone"}) ASSERT_TRUE(s[n].ok()) << n;
  const int before = DashPixels(s["before"]), running = DashPixels(s["running"]),
            gone = DashPixels(s["gone"]);
  EXPECT_LT(before, 50);
  EXPECT_GT(running, 400) << "no dash while the skill runs (before " << before << ")";
  EXPECT_LT(gone, 50) << "the dash is still there after the skill";
}
