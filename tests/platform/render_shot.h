#pragma once
// Runs the real catarena binary under Xvfb to take a screenshot, and reads the
// PNG back for pixel checks. Render tests skip when xvfb-run is not installed.
#include "support/TestScratch.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace rendertest {

inline bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb; // top row first
  bool ok() const { return width > 0; }
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline Shot LoadPng(const std::filesystem::path& file) {
  Shot s;
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  if (!raw) return s;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(raw);
  if (!rgb) return s;
  s.width = rgb->w;
  s.height = rgb->h;
  s.rgb.resize(static_cast<size_t>(s.width) * s.height * 3);
  for (int y = 0; y < s.height; ++y)
    std::memcpy(&s.rgb[static_cast<size_t>(y) * s.width * 3],
                static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch, static_cast<size_t>(s.width) * 3);
  SDL_FreeSurface(rgb);
  return s;
}

// `catarena --screenshot`; `actions` go to CATARENA_SCREENSHOT_ACTIONS. Each `name`
// is a folder in the test's own scratch folder (kept when the test fails). The data
// folder is fresh unless `keepData` (a later run sees what an earlier one stored).
// `screen` is the X screen's size (a "resize:" action may make the window bigger
// than the default 1280 x 720). Returns the picture (empty on failure).
inline Shot TakeShot(const std::string& name, const std::string& scene, int frames,
                     const std::string& actions = "", bool keepData = false,
                     const std::string& screen = "1280x720") {
  const auto dir = testsupport::TestScratchDir() / name;
  if (!keepData) std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto png = dir / "shot.png";
  std::string cmd = "CATARENA_SCREENSHOT_ACTIONS='" + actions +
                    "' SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 " + screen + "x24' " +
                    std::string(CATARENA_BINARY) + " --screenshot " + png.string() + " --frames " +
                    std::to_string(frames) + " --scene " + scene + " --seed 7 --data-dir " +
                    (dir / "data").string() + " --log-level warn > " + (dir / "log.txt").string() + " 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  return LoadPng(png);
}

// Mean absolute difference per channel over a rectangle (x0, y0 top left).
inline double RegionDiff(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      for (int k = 0; k < 3; ++k) sum += std::abs(int(a.at(x, y)[k]) - int(b.at(x, y)[k]));
      n += 3;
    }
  return n ? sum / static_cast<double>(n) : 0.0;
}

// Pixels of a rectangle whose red, green and blue all exceed `floor`: white text and icons.
inline int WhitePixels(const Shot& s, int x0, int y0, int x1, int y1, int floor) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = s.at(x, y);
      if (p[0] > floor && p[1] > floor && p[2] > floor) ++n;
    }
  return n;
}

struct Centroid {
  double x = 0, y = 0;
  int count = 0;
};

// The centre of the pixels where `keep(pixel of a, pixel of b)` holds.
template <class Keep> Centroid CentroidWhere(const Shot& a, const Shot& b, Keep keep) {
  Centroid c;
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

// Where two pictures differ strongly: the channels' differences add up to `threshold`.
inline Centroid DiffCentroid(const Shot& a, const Shot& b, int threshold) {
  return CentroidWhere(a, b, [threshold](const uint8_t* p, const uint8_t* q) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += std::abs(int(p[k]) - int(q[k]));
    return d >= threshold;
  });
}

// The unlit magenta of the screenshot markers.
inline bool IsMagenta(const uint8_t* p) { return p[0] > 230 && p[1] < 40 && p[2] > 230; }

inline Centroid MagentaCentroid(const Shot& s) {
  return CentroidWhere(s, s, [](const uint8_t* p, const uint8_t*) { return IsMagenta(p); });
}

// Steers the waiting cat with `steering` (screenshot actions given at frame 40, before
// the countdown ends) and finds, at frame 105, where it ran against a landmark left in
// the world at frame 70 where the cat stood. The camera keeps the cat in the middle,
// so its run shows against the landmark. The cat is the pixels that follow its skin
// between two runs that differ only in the skin. Expects a run to the right.
inline void ExpectTheCatRunsRightInThePicture(const std::string& tag, const std::string& steering) {
  const std::string actions = steering + "@40;landmark@70";
  ASSERT_TRUE(TakeShot(tag + "_a", "match", 30).ok());
  ASSERT_TRUE(TakeShot(tag + "_b", "match", 30, "click:Next@5;click:Next@6;click:Next@7").ok());
  const Shot a = TakeShot(tag + "_a", "match", 105, actions, /*keepData=*/true);
  const Shot b = TakeShot(tag + "_b", "match", 105, actions, /*keepData=*/true);
  ASSERT_TRUE(a.ok() && b.ok());
  const Centroid cat = DiffCentroid(a, b, 60);
  const Centroid landmark = MagentaCentroid(a);
  ASSERT_GT(cat.count, 300) << "no cat found";
  ASSERT_GT(landmark.count, 300) << "no landmark found";
  EXPECT_GT(cat.x - landmark.x, 40.0);
  EXPECT_LT(std::abs(cat.y - landmark.y), (cat.x - landmark.x) * 0.5);
}

} // namespace rendertest
