// Name plates kept clear of each other (gl::PlacePlates), headless: who makes way, how
// far and how fast, what fades, and that a crowd settles without jitter.
#include "platform/gl/LabelPlacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kW = 100, kH = 30; // a plate of a usual name, screen pixels at scale 1
// The most a plate may move in a frame and still read as gliding, not jumping.
constexpr float kMostStep = 3.0f;

gl::Plate PlateAt(Vec2 center, int rank, float depth) {
  gl::Plate p;
  p.home = {center - Vec2(kW, kH) * 0.5f, center + Vec2(kW, kH) * 0.5f};
  p.rank = rank;
  p.depth = depth;
  return p;
}

float OverlapArea(const gl::UiRect& a, const gl::UiRect& b) {
  const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
  const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Runs `frames` frames and returns the largest step a nudge took in one frame.
float RunFrames(std::vector<gl::Plate>& plates, int frames) {
  float largest = 0;
  for (int f = 0; f < frames; ++f) {
    std::vector<Vec2> before;
    for (const gl::Plate& p : plates) before.push_back(p.nudge);
    gl::PlacePlates(plates, kDt);
    for (size_t i = 0; i < plates.size(); ++i)
      largest = std::max(largest, Length(plates[i].nudge - before[i]));
  }
  return largest;
}

TEST(LabelPlacer, MeetingPlatesPartAndTheOneThatOutranksKeepsItsPlace) {
  const gl::PlacerSettings s;
  struct Case {
    const char* what;
    gl::Plate a, b;
    bool aStays;    // a outranks b outright: it never moves
    bool vertical;  // they part up and down (else sideways)
    float farShare; // at least this share of the way is b's (the farther or lower)
  } cases[] = {
      {"the player's plate on a bot's", PlateAt({300, 200}, 1, 12), PlateAt({300, 200}, 0, 8), true, true,
       1.0f},
      {"a bot's plate a little above the player's", PlateAt({300, 200}, 1, 12), PlateAt({310, 212}, 0, 12),
       true, true, 1.0f},
      {"two bots side by side", PlateAt({300, 200}, 0, 10), PlateAt({380, 205}, 0, 10), false, false, 0.45f},
      {"a bot behind another", PlateAt({300, 200}, 0, 8), PlateAt({320, 215}, 0, 16), false, true, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<gl::Plate> plates{c.a, c.b};
    const float step = RunFrames(plates, 90);
    const gl::Plate &a = plates[0], &b = plates[1];
    EXPECT_LE(step, kMostStep) << "a plate jumped";
    EXPECT_EQ(OverlapArea(a.placed(), b.placed()), 0.0f) << "still overlapping";
    if (c.aStays) {
      EXPECT_EQ(a.nudge, Vec2(0, 0));
    }
    const Vec2 moved = glm::abs(a.nudge) + glm::abs(b.nudge);
    if (c.vertical) {
      EXPECT_GT(moved.y, moved.x);
    } else {
      EXPECT_GT(moved.x, moved.y);
    }
    const float farWay = Length(b.nudge) / std::max(Length(a.nudge) + Length(b.nudge), 1e-3f);
    EXPECT_GE(farWay, c.farShare - 1e-3f);
    // No more than a few plate sizes from home.
    for (const gl::Plate& p : plates) {
      EXPECT_LE(std::abs(p.nudge.x), s.maxSide * kW + 1e-3f);
      EXPECT_LE(p.nudge.y, s.maxUp * kH + 1e-3f);
      EXPECT_GE(p.nudge.y, -s.maxDown * kH - 1e-3f);
      EXPECT_FLOAT_EQ(p.fade, 1.0f) << "faded though there was room";
    }
  }
}

TEST(LabelPlacer, APlateWithNoRoomFadesUnderTheOneItMeetsAndComesBackWhenItHasRoom) {
  // The player's plate with bots' plates on it from every side: some must stay on it.
  std::vector<gl::Plate> plates{PlateAt({400, 300}, 1, 10)};
  for (int i = 0; i < 6; ++i)
    plates.push_back(PlateAt({400.0f + static_cast<float>(i % 3 - 1) * 4, 300}, 0, 12));
  RunFrames(plates, 120);
  int faded = 0;
  for (size_t i = 1; i < plates.size(); ++i)
    if (OverlapArea(plates[i].placed(), plates[0].placed()) > 0.4f * kW * kH) {
      EXPECT_LT(plates[i].fade, 0.5f) << "a bot's plate stays readable over the player's";
      ++faded;
    }
  EXPECT_GT(faded, 0) << "the crowd found room after all: the case shows nothing";
  EXPECT_FLOAT_EQ(plates[0].fade, 1.0f);
  EXPECT_EQ(plates[0].nudge, Vec2(0, 0));

  // The bots walk away: every plate drifts home and shows whole again.
  for (size_t i = 1; i < plates.size(); ++i) {
    const Vec2 away{static_cast<float>(i) * 300.0f, 600.0f};
    plates[i].home.min += away;
    plates[i].home.max += away;
  }
  RunFrames(plates, 240);
  for (const gl::Plate& p : plates) {
    EXPECT_LT(Length(p.nudge), 2.0f);
    EXPECT_FLOAT_EQ(p.fade, 1.0f);
  }
}

TEST(LabelPlacer, NothingMovesWithoutTime) {
  std::vector<gl::Plate> plates{PlateAt({300, 200}, 0, 10), PlateAt({300, 200}, 0, 10)};
  gl::PlacePlates(plates, 0.0f);
  EXPECT_EQ(plates[0].nudge, Vec2(0, 0));
  EXPECT_EQ(plates[1].nudge, Vec2(0, 0));
}

// Thirty plates wandering about a small patch of screen, as a crowded match's: they
// overlap far less than where their points put them, and never step far in a frame.
TEST(LabelPlacer, AWanderingCrowdOverlapsFarLessWithoutJitter) {
  std::vector<gl::Plate> plates;
  for (int i = 0; i < 30; ++i)
    plates.push_back(PlateAt({0, 0}, i == 0 ? 1 : 0, 10.0f + static_cast<float>(i % 7)));
  double placed = 0, home = 0;
  float largest = 0;
  for (int f = 0; f < 600; ++f) {
    const float t = static_cast<float>(f) * kDt;
    for (int i = 0; i < 30; ++i) {
      const float k = static_cast<float>(i);
      const Vec2 c{640 + 330 * std::sin(0.3f * t + k * 1.7f), 360 + 200 * std::cos(0.23f * t + k * 2.3f)};
      plates[static_cast<size_t>(i)].home = {c - Vec2(kW, kH) * 0.5f, c + Vec2(kW, kH) * 0.5f};
    }
    std::vector<Vec2> before;
    for (const gl::Plate& p : plates) before.push_back(p.nudge);
    gl::PlacePlates(plates, kDt);
    for (size_t i = 0; i < plates.size(); ++i) {
      largest = std::max(largest, Length(plates[i].nudge - before[i]));
      for (size_t j = i + 1; j < plates.size(); ++j) {
        placed += OverlapArea(plates[i].placed(), plates[j].placed());
        home += OverlapArea(plates[i].home, plates[j].home);
      }
    }
  }
  ASSERT_GT(home, 0.0);
  EXPECT_LT(placed, home * 0.3) << "placed " << placed << " at home " << home;
  EXPECT_LE(largest, kMostStep) << "a plate jumped";
}

// A crowd standing still comes to rest: the plates stop moving.
TEST(LabelPlacer, AStillCrowdComesToRest) {
  std::vector<gl::Plate> plates;
  for (int i = 0; i < 30; ++i) {
    const float k = static_cast<float>(i);
    const Vec2 c{640 + 330 * std::sin(k * 1.7f), 360 + 200 * std::cos(k * 2.3f)};
    plates.push_back(PlateAt(c, i == 0 ? 1 : 0, 10.0f + static_cast<float>(i % 7)));
  }
  RunFrames(plates, 600);
  const float last = RunFrames(plates, 60);
  EXPECT_LT(last, 0.05f) << "plates still moving";
}
} // namespace
