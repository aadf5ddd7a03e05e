/*
 * Builds each map shape's outline at unit size. The disc is sampled straight from the circle,
 * while the other shapes list their sharp corners and pass them to one local helper that replaces
 * each corner with an arc. Straight edges get no points of their own: they are the gaps between
 * one arc's end and the next one's start.
 */
#include "arena/PlatformOutlines.h"

#include <algorithm>
#include <cmath>

namespace maps {

namespace {
constexpr float kPi = 3.14159265f;
} // namespace

std::vector<Vec2> UnitOutline(MapShape shape) {
  std::vector<Vec2> pts;
  auto roundedPolygon = [&](const std::vector<Vec2>& corners, float radius, int perCorner) {
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec2 prev = corners[(i + n - 1) % n], c = corners[i], next = corners[(i + 1) % n];
      const Vec2 d0 = glm::normalize(prev - c), d1 = glm::normalize(next - c);
      // Rounding can push the dot product just past 1 or -1, where acos gives NaN, hence the
      // clamp.
      const float half = std::acos(std::clamp(glm::dot(d0, d1), -1.0f, 1.0f)) * 0.5f;
      // The arc touches both edges at this distance from the corner. For the square's corner (0.9,
      // -0.9) with radius 0.3, half is 45 degrees and cut is 0.3, so the arc runs from (0.6, -0.9)
      // to (0.9, -0.6) about (0.6, -0.6). Two cuts must fit on each edge, or neighbouring arcs
      // overlap.
      const float cut = radius / std::tan(half);
      const Vec2 a = c + d0 * cut, b = c + d1 * cut;
      const Vec2 center = c + glm::normalize(d0 + d1) * (radius / std::sin(half));
      float a0 = std::atan2(a.y - center.y, a.x - center.x);
      float a1 = std::atan2(b.y - center.y, b.x - center.x);
      // Inner (concave) corners of the cross turn the other way.
      const float crossZ = (c.x - prev.x) * (next.y - c.y) - (c.y - prev.y) * (next.x - c.x);
      // atan2 jumps at 180 degrees, so a1 is moved by full turns until the sweep goes the right
      // way. At the cross's inner corner (0.42, 0.42) the angles are -90 and 180; 180 becomes
      // -180, a quarter turn instead of three quarters.
      if (crossZ > 0) {
        while (a1 < a0) a1 += 2 * kPi;
      } else {
        while (a1 > a0) a1 -= 2 * kPi;
      }
      for (int k = 0; k <= perCorner; ++k) {
        const float t = a0 + (a1 - a0) * static_cast<float>(k) / static_cast<float>(perCorner);
        pts.push_back(center + Vec2(std::cos(t), std::sin(t)) * radius);
      }
    }
  };
  switch (shape) {
  case MapShape::Disc:
    // Stops at 355 degrees; a point at 360 would repeat the first one.
    for (int i = 0; i < 72; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 72.0f;
      pts.push_back({std::cos(a), std::sin(a)});
    }
    break;
  case MapShape::RoundedSquare:
    roundedPolygon({{0.9f, -0.9f}, {0.9f, 0.9f}, {-0.9f, 0.9f}, {-0.9f, -0.9f}}, 0.3f, 8);
    break;
  case MapShape::Hexagon: {
    std::vector<Vec2> c;
    for (int i = 0; i < 6; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 6.0f;
      c.push_back({std::cos(a), std::sin(a)});
    }
    roundedPolygon(c, 0.15f, 6);
    break;
  }
  case MapShape::Cross: {
    const float w = 0.42f, l = 1.0f;
    roundedPolygon({{l, -w},
                    {l, w},
                    {w, w},
                    {w, l},
                    {-w, l},
                    {-w, w},
                    {-l, w},
                    {-l, -w},
                    {-w, -w},
                    {-w, -l},
                    {w, -l},
                    {w, -w}},
                   0.14f, 5);
    break;
  }
  }
  return pts;
}

} // namespace maps
