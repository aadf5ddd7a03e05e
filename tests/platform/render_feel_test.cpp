// How hits and the skill look in a window under Xvfb, read from real pixels: a
// bump the player is in shakes the picture (a bump between bots does not), and the
// skill's dash shows while it runs and is gone after.
#include "render_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using rendertest::Shot;

namespace {

// One window session of the match; returns the frames its "shot:NAME@F" actions
// wrote (empty pictures for those missing). `dt` is the fixed frame time. The data
// folder is fresh unless `keepData` (a run sees the skin an earlier one chose).
std::map<std::string, Shot> TakeShots(const std::string& name, int frames, const std::string& actions,
                                      const std::vector<std::string>& shots, const std::string& dt,
                                      bool keepData = false) {
  const auto dir = testsupport::TestScratchDir() / name;
  if (!keepData) std::filesystem::remove_all(dir);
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

// The "+1"'s yellow (the player's own, 255, 219, 77), which the player's plate shares.
bool PopYellow(const uint8_t* p) { return p[0] > 230 && p[1] >= 191 && p[1] <= 237 && p[2] < 115; }

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; // y grows downward
  int count = 0;
  void Add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ++count;
  }
};

// The pixels where `keep(pixel of a, pixel of b, x, y)` holds, their bounds and centroid.
template <class Keep> std::pair<Box, rendertest::Centroid> Where(const Shot& a, const Shot& b, Keep keep) {
  Box box;
  rendertest::Centroid c;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (keep(a.at(x, y), b.at(x, y), x, y)) {
        box.Add(x, y);
        c.x += x, c.y += y, ++c.count;
      }
  if (c.count) c.x /= c.count, c.y /= c.count;
  return {box, c};
}

class RenderFeel : public ::testing::Test {
protected:
  void SetUp() override {
    if (!rendertest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

} // namespace

// A marker hangs in front of the camera. The match's framing glides the drawn view about
// the rig's aim (a pixel or so a second at most), so the marker stands still in the
// picture from one frame to the next; a turn of the drawn view (the shake) moves it by
// pixels in a frame. A bot set against the player's cat (the contact rules then run as
// in play) does that for a moment; two bots set against each other do not. The name
// plates are hidden, so none glides over the marker.
TEST_F(RenderFeel, APlayersBumpShakesThePictureAndABotsBumpDoesNot) {
  const std::vector<std::string> names = {"before", "hit95", "hit96", "hit97", "hit98", "after", "after2"};
  const std::string shots = "shot:before@94;shot:hit95@95;shot:hit96@96;shot:hit97@97;shot:hit98@98;"
                            "shot:after@129;shot:after2@130";
  for (const std::string who : {"player", "bots"}) {
    SCOPED_TRACE(who);
    auto s =
        TakeShots("shake_" + who, 131, "marker:0,2.5,10@70;hide:LabelCanvas@70;bump:" + who + "@95;" + shots,
                  names, "0.0166667");
    for (const auto& n : names) ASSERT_TRUE(s[n].ok()) << n;
    ASSERT_GT(rendertest::MagentaCentroid(s["before"]).count, 2000) << "no marker in the picture";
    double most = 0;
    const char* frames[] = {"before", "hit95", "hit96", "hit97", "hit98"};
    for (int i = 1; i < 5; ++i) {
      const Shift moved = MarkerShift(s[frames[i - 1]], s[frames[i]], 30);
      EXPECT_GT(moved.met, 0.9) << frames[i] << ": the marker is not found again";
      most = std::max(most, moved.length());
    }
    const Shift settled = MarkerShift(s["after"], s["after2"], 30);
    EXPECT_LE(settled.length(), 1.0) << "the picture still shakes half a second later";
    if (who == "player") {
      EXPECT_GE(most, 3.0) << "a bump the player is in does not shake the picture";
    } else {
      EXPECT_LE(most, 1.0) << "a bump between bots shook the picture";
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

// The player runs a bot off the right-hand rim (the screenshot tool's bump:edge; the
// contact rules then run as in play) and steers back; the kill is credited a moment
// later, when the bot is gone. The cat is what differs between two runs alike but for
// the cat's skin; the "+1" is the yellow over it.
TEST_F(RenderFeel, AKillCreditedToThePlayerPopsPlusOneOverItsCat) {
  const std::string play = "drag:100,0@30;bump:edge@85;drag:-100,0@105;";
  const std::vector<std::string> names = {"before", "pop", "gone"};
  const std::string shots = "shot:before@176;shot:pop@195;shot:gone@260";
  // A first visit of each data folder (one choosing another skin), so the two runs
  // start alike.
  ASSERT_TRUE(rendertest::TakeShot("pop_a", "match", 30).ok());
  ASSERT_TRUE(rendertest::TakeShot("pop_b", "match", 30, "click:Next@5;click:Next@6;click:Next@7").ok());
  auto a = TakeShots("pop_a", 261, play + shots, names, "0.0166667", /*keepData=*/true);
  auto b = TakeShots("pop_b", 196, play + "shot:pop@195", {"pop"}, "0.0166667", /*keepData=*/true);
  for (const auto& n : names) ASSERT_TRUE(a[n].ok()) << n;
  ASSERT_TRUE(b["pop"].ok());

  const Box cat = Where(a["pop"], b["pop"], [](const uint8_t* p, const uint8_t* q, int, int) {
                    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) >= 60;
                  }).first;
  ASSERT_GT(cat.count, 1500) << "no cat found";
  ASSERT_LT(cat.x1 - cat.x0, a["pop"].width / 3) << "more than the cat differs between the skins";

  // The pop's yellow in the band over the cat, clear of its plate (which shares the
  // yellow and sits on the cat's ears) and of most of the kill's confetti.
  const int reach = (cat.x1 - cat.x0) / 2;
  const auto popInBand = [&](const Shot& s) {
    const int top = std::max(0, cat.y0 - s.height / 2), bottom = cat.y0 - 15;
    const int left = cat.x0 - reach, right = cat.x1 + reach;
    return Where(s, s, [&](const uint8_t* p, const uint8_t*, int x, int y) {
      return y >= top && y < bottom && x >= left && x <= right && PopYellow(p);
    });
  };
  const auto [pop, popCentre] = popInBand(a["pop"]);
  const int before = popInBand(a["before"]).first.count, gone = popInBand(a["gone"]).first.count;
  EXPECT_GT(pop.count, 600) << "no \"+1\" over the cat after the kill (before " << before << ")";
  EXPECT_LT(before, pop.count / 5) << "the yellow was there before the kill";
  EXPECT_GT(popCentre.x, cat.x0) << "left of the cat";
  EXPECT_LT(popCentre.x, cat.x1) << "right of the cat";
  EXPECT_LT(gone, pop.count / 5) << "the \"+1\" is still there a second later";
}
