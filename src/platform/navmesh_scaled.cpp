#include "platform/navmesh_scaled.h"

#include <algorithm>
#include <cmath>

namespace navscale {

namespace {
// Centre and half extents of the vertices across x and z.
void Extent(const std::vector<float>& v, Vec2& centre, Vec2& half) {
  Vec2 lo(v[0], v[2]), hi = lo;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    lo = glm::min(lo, Vec2(v[i], v[i + 2]));
    hi = glm::max(hi, Vec2(v[i], v[i + 2]));
  }
  centre = (lo + hi) * 0.5f;
  half = (hi - lo) * 0.5f;
}
} // namespace

bool ScaledCopy(const std::vector<float>& reference, const std::vector<float>& verts, NavPlacement& at) {
  if (reference.size() != verts.size() || reference.size() < 3) return false;
  Vec2 refCentre, refHalf, centre, half;
  Extent(reference, refCentre, refHalf);
  Extent(verts, centre, half);
  if (!(refHalf.x > 0) || !(refHalf.y > 0)) return false;
  const float scale = half.x / refHalf.x;
  if (!(scale > 0) || std::fabs(half.y / refHalf.y - scale) > 1e-4f * scale) return false;
  // Float rounding of the world transform: a part in ten thousand of the size.
  const float tolerance = 1e-4f * std::max(half.x, half.y) + 1e-5f;
  for (size_t i = 0; i + 2 < verts.size(); i += 3) {
    if (std::fabs(verts[i + 1] - reference[i + 1]) > 1e-4f * (1.0f + std::fabs(reference[i + 1])))
      return false;
    if (std::fabs((verts[i] - centre.x) - scale * (reference[i] - refCentre.x)) > tolerance) return false;
    if (std::fabs((verts[i + 2] - centre.y) - scale * (reference[i + 2] - refCentre.y)) > tolerance)
      return false;
  }
  at.identity = scale == 1.0f && centre == refCentre;
  at.scale = scale;
  at.world = centre;
  at.mesh = refCentre;
  return true;
}

int ErosionCells(const NavBuildSettings& s) {
  const float cs = std::max(s.cellSize, 0.01f); // as the build clamps it
  return static_cast<int>(std::ceil(s.agentRadius / cs));
}

int LevelFor(const NavBuildSettings& s, float scale) {
  const int fresh = ErosionCells(s);
  if (!(scale > 0.05f) || !(scale < 20.0f)) return -1;
  const long level = std::lround(static_cast<float>(fresh) / scale);
  if (level >= NavMeshSurface::kLevels || (fresh > 0) != (level > 0)) return -1;
  return static_cast<int>(level);
}

NavBuildSettings LevelSettings(const NavBuildSettings& s, int level) {
  NavBuildSettings out = s;
  const float cs = std::max(s.cellSize, 0.01f);
  const int fresh = ErosionCells(s);
  if (level <= 0 || fresh <= 0) return out;
  // The scale this level is exact for: the reference is that much larger than the world.
  const float scale = static_cast<float>(fresh) / static_cast<float>(level);
  out.agentRadius = (static_cast<float>(level) - 0.5f) * cs; // rounds up to `level` cells
  out.minRegionArea = s.minRegionArea / (scale * scale);
  if (s.maxSlope < 89.9f) // a ramp's rise over its run grows by 1 / scale when it shrinks
    out.maxSlope = std::atan(std::tan(s.maxSlope * maths::kDeg2Rad) * scale) * maths::kRad2Deg;
  return out;
}

} // namespace navscale
