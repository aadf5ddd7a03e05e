/*
 * Turns an outline in the (x, z) plane into a solid prism and answers geometric questions about
 * such outlines. PrismShape::Make cleans the corners, refuses outlines that enclose no area or
 * cross themselves, and puts the rest in counter-clockwise order before triangulating, because the
 * ear clipping depends on that winding. The functions in the prism namespace keep no state and
 * work on plain corner arrays; those that return a normal take the winding as a flag, since it
 * decides which side is outward.
 */
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prism_geometry.h"

#include <cmath>
#include <limits>

namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// Twice the signed area of abc, positive for a left turn: (0,0), (1,0), (0,1) gives 1.
float Turn(Vec2 a, Vec2 b, Vec2 c) { return Cross(b - a, c - a); }

float SignedArea(const std::vector<Vec2>& p) {
  float area = 0;
  // Shoelace sum, with j trailing i and starting at the last corner to close the ring. A
  // counter-clockwise unit square sums to 2, so its area is 1.
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += Cross(p[j], p[i]);
  return 0.5f * area;
}

// Closed segments ab and cd share a point.
bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const float d1 = Turn(c, d, a), d2 = Turn(c, d, b), d3 = Turn(a, b, c), d4 = Turn(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto on = [](Vec2 p, Vec2 q, Vec2 r, float turn) {
    return turn == 0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  // What remains is touching: a zero turn puts an end on the other segment's line, and the box
  // test checks that it lies between that segment's ends.
  return on(c, d, a, d1) || on(c, d, b, d2) || on(a, b, c, d3) || on(a, b, d, d4);
}

bool Simple(const std::vector<Vec2>& p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue; // neighbours share a corner
      if (SegmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  return true;
}

// Ear clipping of a counter-clockwise simple polygon into upward-facing triangles.
// Corners on a straight run are dropped from the ring without a triangle: they add no
// area.
std::vector<uint32_t> TopTriangles(const std::vector<Vec2>& p) {
  std::vector<uint32_t> out;
  std::vector<uint32_t> ring(p.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint32_t>(i);
  while (ring.size() > 3) {
    const size_t m = ring.size();
    // m is no valid index, so it stands for "no ear found yet".
    size_t ear = m;
    for (size_t k = 0; k < m && ear == m; ++k) {
      const Vec2 a = p[ring[(k + m - 1) % m]], b = p[ring[k]], c = p[ring[(k + 1) % m]];
      const float turn = Turn(a, b, c);
      if (turn == 0) {
        ear = k; // on a straight run
        break;
      }
      if (turn < 0) continue; // a reflex corner
      bool empty = true;
      for (size_t j = 0; j < m && empty; ++j) {
        if (j == k || j == (k + 1) % m || j == (k + m - 1) % m) continue;
        const Vec2 q = p[ring[j]];
        // The tests include zero, so a corner lying exactly on the candidate's edge blocks it too.
        empty = !(Turn(a, b, q) >= 0 && Turn(b, c, q) >= 0 && Turn(c, a, q) >= 0);
      }
      if (empty) ear = k;
    }
    if (ear == m) break; // rounding left no clean ear: the rest is a fan below
    const uint32_t a = ring[(ear + m - 1) % m], b = ring[ear], c = ring[(ear + 1) % m];
    // The order a, c, b makes (c - a) x (b - a) point to +y, because counter-clockwise in (x, z)
    // faces down. A unit square yields {3, 1, 0} here and {1, 3, 2} from the fan.
    if (Turn(p[a], p[b], p[c]) != 0) out.insert(out.end(), {a, c, b});
    // One corner goes in each pass, which is what guarantees that the loop ends.
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(ear));
  }
  for (size_t k = 1; k + 1 < ring.size(); ++k)
    if (Turn(p[ring[0]], p[ring[k]], p[ring[k + 1]]) != 0)
      out.insert(out.end(), {ring[0], ring[k + 1], ring[k]});
  return out;
}

} // namespace

std::shared_ptr<const PrismShape> PrismShape::Make(const std::vector<Vec2>& outline, float top,
                                                   float bottom) {
  std::vector<Vec2> p;
  p.reserve(outline.size());
  for (const Vec2& v : outline) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
      spdlog::warn("prism: a corner is not a number");
      return nullptr;
    }
    // Repeated neighbours would make edges of no length; the loop below also drops a closing
    // corner equal to the first.
    if (p.empty() || v != p.back()) p.push_back(v);
  }
  while (p.size() > 1 && p.front() == p.back()) p.pop_back();
  // Written as !(bottom < top) so that equal heights and NaN are refused alike.
  if (p.size() < 3 || !(bottom < top) || !std::isfinite(top) || !std::isfinite(bottom)) {
    spdlog::warn("prism: {} corners between {} and {}: no solid", p.size(), bottom, top);
    return nullptr;
  }
  const float area = SignedArea(p);
  if (!(std::fabs(area) > 0) || !Simple(p)) {
    spdlog::warn("prism: the outline of {} corners is not a simple polygon", p.size());
    return nullptr;
  }
  if (area < 0) std::reverse(p.begin(), p.end());
  std::shared_ptr<PrismShape> shape(new PrismShape);
  // The indices refer to p after cleaning and reversal, so this same vector must become outline_,
  // moved only once nothing here reads it any more.
  shape->topTriangles_ = TopTriangles(p);
  shape->boundsMin_ = shape->boundsMax_ = p.front();
  for (const Vec2& v : p) {
    shape->boundsMin_ = glm::min(shape->boundsMin_, v);
    shape->boundsMax_ = glm::max(shape->boundsMax_, v);
  }
  shape->outline_ = std::move(p);
  shape->top_ = top;
  shape->bottom_ = bottom;
  return shape;
}

namespace prism {

bool Inside(const Vec2* c, size_t n, Vec2 p) {
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = c[i], b = c[j];
    // The first test passes only edges with ends on different sides of p's level, so the division
    // never meets equal heights, and a corner exactly on that level is not counted twice on a
    // passing boundary.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

float Boundary(const Vec2* c, size_t n, bool ccw, Vec2 p, Vec2& closest, Vec2& outward) {
  float best = std::numeric_limits<float>::max();
  size_t bestEdge = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = c[i], ab = c[(i + 1) % n] - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec2 q = a + ab * t;
    const float d2 = glm::dot(p - q, p - q);
    // On a tie the earlier edge wins. For the square (0,0), (1,0), (1,1), (0,1) and p = (2,2),
    // edges 1 and 2 both end at (1,1), and the normal is edge 1's, (1, 0).
    if (d2 < best) {
      best = d2;
      closest = q;
      bestEdge = i;
    }
  }
  const Vec2 ab = c[(bestEdge + 1) % n] - c[bestEdge];
  const Vec2 normal = ccw ? Vec2(ab.y, -ab.x) : Vec2(-ab.y, ab.x);
  const float len = glm::length(normal);
  outward = len > 0 ? normal / len : Vec2(0.0f);
  return std::sqrt(best);
}

bool RayEnter(const Vec2* c, size_t n, bool ccw, float bottom, float top, const Vec3& o, const Vec3& d,
              float maxT, float& t, Vec3& normal) {
  const Vec2 o2(o.x, o.z), d2(d.x, d.z);
  bool found = false;
  // Shrinks with each hit, so a later face counts only if it is no further away than the best so
  // far.
  float best = maxT;
  auto face = [&](float y, float sign) {
    if (!(d.y * sign < 0) || !((o.y - y) * sign >= 0)) return; // moving toward the face from its side
    // The check above leaves d.y non-zero and s at least 0.
    const float s = (y - o.y) / d.y;
    if (s > best || !Inside(c, n, o2 + d2 * s)) return;
    best = s;
    normal = Vec3(0.0f, sign, 0.0f);
    found = true;
  };
  face(top, 1.0f);
  face(bottom, -1.0f);
  if (glm::dot(d2, d2) > 1e-12f) {
    for (size_t i = 0; i < n; ++i) {
      const Vec2 a = c[i], ab = c[(i + 1) % n] - a;
      const Vec2 out = ccw ? Vec2(ab.y, -ab.x) : Vec2(-ab.y, ab.x);
      if (!(glm::dot(d2, out) < 0)) continue; // only faces the ray runs into
      const float denom = Cross(d2, ab);
      if (denom == 0) continue;
      // Solves o2 + d2 * s = a + ab * u: s is the distance along the ray in units of d, u the
      // place along the edge from 0 to 1.
      const float s = Cross(a - o2, ab) / denom;
      const float u = Cross(a - o2, d2) / denom;
      if (s < 0 || s > best || u < 0 || u > 1) continue;
      const float y = o.y + d.y * s;
      if (y < bottom || y > top) continue;
      best = s;
      normal = Vec3(glm::normalize(out).x, 0.0f, glm::normalize(out).y);
      found = true;
    }
  }
  // On a miss both t and normal keep what the caller had in them.
  if (found) t = best;
  return found;
}

} // namespace prism
