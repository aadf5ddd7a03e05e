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

float LevelScale(int level) { return std::pow(kLevelStep, static_cast<float>(level)); }

int LevelFor(float scale) {
  if (!(scale > 0) || !(scale <= 1.0f + 1e-6f)) return -1; // grown: built afresh
  const long level = std::lround(std::log(scale) / std::log(kLevelStep));
  if (level < 0 || level >= NavMeshSurface::kLevels) return -1;
  return static_cast<int>(level);
}

NavBuildSettings LevelSettings(const NavBuildSettings& s, int level) {
  NavBuildSettings out = s;
  if (level <= 0) return out;
  // The reference is 1 / scale times the size the world has at this level: every
  // length across x/z grows by as much, so Recast makes the same cells of the same
  // geometry as a fresh build at that size would.
  const float scale = LevelScale(level);
  out.cellSize = s.cellSize / scale;
  out.agentRadius = s.agentRadius / scale;
  out.minRegionArea = s.minRegionArea / (scale * scale);
  if (s.maxSlope < 89.9f) // a ramp's rise over its run grows by 1 / scale as it shrinks
    out.maxSlope = std::atan(std::tan(s.maxSlope * maths::kDeg2Rad) * scale) * maths::kRad2Deg;
  return out;
}

} // namespace navscale
