#include "arena/MapShapes.h"

#include "content/art/Platforms.h"
#include "platform/physics.h"
#include "platform/render.h"

#include <array>
#include <cmath>
#include <limits>

namespace maps {

namespace {
constexpr float kPi = 3.14159265f;
constexpr int kCollisionCells = 2; // per side, for the collision slab

// Point in polygon (even-odd), for any simple polygon.
bool InPolygon(const std::vector<Vec2>& poly, Vec2 p) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Grid points inside the shape with a margin, ordered deterministically.
std::vector<Vec2> PointsInside(MapShape shape, float spacing, float margin, Vec2 offset) {
  std::vector<Vec2> out;
  const auto outline = Outline(shape);
  for (float z = -kFloorRadius; z <= kFloorRadius; z += spacing)
    for (float x = -kFloorRadius; x <= kFloorRadius; x += spacing) {
      const Vec2 p = Vec2(x, z) + offset;
      bool ok = InPolygon(outline, p);
      // Keep clear of the edge: all eight neighbours at `margin` must be inside too.
      for (int k = 0; ok && k < 8; ++k) {
        const float a = kPi * 0.25f * static_cast<float>(k);
        ok = InPolygon(outline, p + margin * Vec2(std::cos(a), std::sin(a)));
      }
      if (ok) out.push_back(p);
    }
  return out;
}

float Cross2(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool IsConvex(const std::vector<Vec2>& poly) {
  for (size_t i = 0; i < poly.size(); ++i)
    if (Cross2(poly[i], poly[(i + 1) % poly.size()], poly[(i + 2) % poly.size()]) < -1e-9f) return false;
  return true;
}

// The floor as disjoint convex polygons (counter-clockwise): the outline itself when
// it is convex, else its ear-clipped triangles merged back into convex pieces
// across their shared edges (Hertel-Mehlhorn).
std::vector<std::vector<Vec2>> ConvexPieces(const std::vector<Vec2>& outline) {
  if (IsConvex(outline)) return {outline};
  std::vector<std::vector<int>> pieces;
  std::vector<int> left(outline.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int>(i);
  auto at = [&](int i) { return outline[static_cast<size_t>(i)]; };
  while (left.size() > 3) {
    const size_t n = left.size();
    bool clipped = false;
    for (size_t i = 0; i < n && !clipped; ++i) {
      const int a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
      if (Cross2(at(a), at(b), at(c)) <= 0) continue; // reflex or flat corner
      bool empty = true;
      for (int k : left)
        if (k != a && k != b && k != c && Cross2(at(a), at(b), at(k)) >= 0 &&
            Cross2(at(b), at(c), at(k)) >= 0 && Cross2(at(c), at(a), at(k)) >= 0)
          empty = false;
      if (!empty) continue;
      pieces.push_back({a, b, c});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) break; // not simple: keep what is left as it is
  }
  pieces.push_back(left);
  // Merge two pieces over an edge they share while the union stays convex.
  auto toPoints = [&](const std::vector<int>& idx) {
    std::vector<Vec2> out;
    for (int i : idx) out.push_back(at(i));
    return out;
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t p = 0; p < pieces.size() && !merged; ++p)
      for (size_t q = p + 1; q < pieces.size() && !merged; ++q) {
        const auto &P = pieces[p], &Q = pieces[q];
        for (size_t i = 0; i < P.size() && !merged; ++i)
          for (size_t j = 0; j < Q.size() && !merged; ++j) {
            // P has edge u->v, Q has v->u.
            if (P[i] != Q[(j + 1) % Q.size()] || P[(i + 1) % P.size()] != Q[j]) continue;
            std::vector<int> joined;
            for (size_t k = 0; k < P.size(); ++k) joined.push_back(P[(i + 1 + k) % P.size()]); // v .. u
            for (size_t k = 2; k < Q.size(); ++k)
              joined.push_back(Q[(j + k) % Q.size()]); // after u, before v
            if (!IsConvex(toPoints(joined))) continue;
            pieces[p] = joined;
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(q));
            merged = true;
          }
      }
  }
  std::vector<std::vector<Vec2>> out;
  for (const auto& piece : pieces) out.push_back(toPoints(piece));
  return out;
}

// Sutherland-Hodgman: `poly` clipped to the inside of the convex counter-clockwise `clip`.
std::vector<Vec2> ClipToConvex(std::vector<Vec2> poly, const std::vector<Vec2>& clip) {
  auto side = [](Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  for (size_t e = 0; e < clip.size() && !poly.empty(); ++e) {
    const Vec2 a = clip[e], b = clip[(e + 1) % clip.size()];
    std::vector<Vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
      const float sp = side(a, b, p), sq = side(a, b, q);
      if (sp >= 0) out.push_back(p);
      if ((sp >= 0) != (sq >= 0)) out.push_back(p + (q - p) * (sp / (sp - sq)));
    }
    poly = std::move(out);
  }
  // Drop repeated corners (a cell corner lying on the clip edge) and slivers of no area.
  std::vector<Vec2> out;
  for (const Vec2& p : poly)
    if (out.empty() || glm::length(p - out.back()) > 1e-6f) out.push_back(p);
  while (out.size() > 1 && glm::length(out.front() - out.back()) <= 1e-6f) out.pop_back();
  float area = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const Vec2 p = out[i], q = out[(i + 1) % out.size()];
    area += p.x * q.y - q.x * p.y;
  }
  if (area <= 1e-9f) out.clear();
  return out;
}

// Triangulates a polygon that is star-shaped about the origin (all ours are).
void Extrude(const std::vector<Vec2>& outline, std::vector<Vec3>& positions, std::vector<uint32_t>& indices,
             std::vector<Vec3>* normals) {
  const auto n = static_cast<uint32_t>(outline.size());
  const float bottom = -kFloorThickness;
  auto add = [&](Vec3 p, Vec3 nrm) {
    positions.push_back(p);
    if (normals) normals->push_back(nrm);
    return static_cast<uint32_t>(positions.size() - 1);
  };
  // Top and bottom fans.
  const uint32_t topCentre = add({0, 0, 0}, {0, 1, 0});
  std::vector<uint32_t> top(n), bot(n);
  for (uint32_t i = 0; i < n; ++i) top[i] = add({outline[i].x, 0, outline[i].y}, {0, 1, 0});
  const uint32_t botCentre = add({0, bottom, 0}, {0, -1, 0});
  for (uint32_t i = 0; i < n; ++i) bot[i] = add({outline[i].x, bottom, outline[i].y}, {0, -1, 0});
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % n;
    // Counter-clockwise seen from above: centre, j, i faces up with our x/z handedness.
    indices.insert(indices.end(), {topCentre, top[j], top[i]});
    indices.insert(indices.end(), {botCentre, bot[i], bot[j]});
  }
  // Sides, each quad with its own normal.
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % n;
    const Vec2 e = outline[j] - outline[i];
    const Vec3 nrm = maths::Normalized({e.y, 0, -e.x});
    const uint32_t a = add({outline[i].x, 0, outline[i].y}, nrm);
    const uint32_t b = add({outline[j].x, 0, outline[j].y}, nrm);
    const uint32_t c = add({outline[j].x, bottom, outline[j].y}, nrm);
    const uint32_t d = add({outline[i].x, bottom, outline[i].y}, nrm);
    indices.insert(indices.end(), {a, b, c, a, c, d});
  }
}
} // namespace

MapShape ShapeAt(int index) {
  return static_cast<MapShape>(((index % kShapeCount) + kShapeCount) % kShapeCount);
}

std::vector<Vec2> Outline(MapShape shape) {
  // The drawn island's outline, so what a cat stands on is what the player sees.
  const std::vector<float> xz = art::PlatformOutline(static_cast<art::PlatformShape>(shape));
  std::vector<Vec2> out;
  out.reserve(xz.size() / 2);
  for (size_t i = 0; i + 1 < xz.size(); i += 2) out.push_back(kFloorRadius * Vec2(xz[i], xz[i + 1]));
  return out;
}

bool Contains(MapShape shape, Vec2 p) {
  // Asked every frame (by the autopilot, for one): the outlines are made once.
  static const std::array<std::vector<Vec2>, kShapeCount> outlines = [] {
    std::array<std::vector<Vec2>, kShapeCount> out;
    for (int i = 0; i < kShapeCount; ++i) out[static_cast<size_t>(i)] = Outline(ShapeAt(i));
    return out;
  }();
  return InPolygon(outlines[static_cast<size_t>(shape)], p);
}

std::vector<Vec2> SpawnPoints(MapShape shape) {
  // A ring and the centre area, spaced so twelve bots start apart.
  return PointsInside(shape, kFloorRadius * 0.22f, kFloorRadius * 0.16f, {0.0f, 0.0f});
}

std::vector<Vec2> RoamPoints(MapShape shape) {
  // Offset from the spawn grid so roaming targets differ from start places.
  return PointsInside(shape, kFloorRadius * 0.25f, kFloorRadius * 0.12f,
                      {kFloorRadius * 0.11f, kFloorRadius * 0.07f});
}

std::shared_ptr<CollisionMesh> FloorCollision(MapShape shape) {
  // The top and bottom are cut into grid cells instead of one fan: a fan's long
  // slivers each have a box over half the floor, so every sphere resting on it and
  // every downward ray would be tested against most of them, every physics step.
  auto mesh = std::make_shared<CollisionMesh>();
  auto& positions = mesh->vertices;
  auto& indices = mesh->indices;
  const float bottom = -kFloorThickness;
  const auto outline = Outline(shape);
  Vec2 boundsMin(outline.front()), boundsMax(outline.front());
  for (const Vec2& p : outline) {
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
  }
  const Vec2 cell = (boundsMax - boundsMin) / static_cast<float>(kCollisionCells);
  for (const auto& piece : ConvexPieces(outline))
    for (int row = 0; row < kCollisionCells; ++row)
      for (int col = 0; col < kCollisionCells; ++col) {
        const Vec2 lo = boundsMin + cell * Vec2(static_cast<float>(col), static_cast<float>(row));
        const Vec2 hi = lo + cell;
        const auto poly = ClipToConvex({lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}, piece);
        if (poly.size() < 3) continue;
        const auto base = static_cast<uint32_t>(positions.size());
        const auto n = static_cast<uint32_t>(poly.size());
        for (const Vec2& q : poly) positions.push_back({q.x, 0.0f, q.y});
        for (const Vec2& q : poly) positions.push_back({q.x, bottom, q.y});
        // Smallest ears first: the many short edges along a curved rim become small
        // triangles beside it, instead of slivers that reach across the cell.
        std::vector<uint32_t> ring(n);
        for (uint32_t k = 0; k < n; ++k) ring[k] = k;
        while (ring.size() >= 3) {
          size_t best = 0;
          float bestArea = std::numeric_limits<float>::max();
          for (size_t k = 0; k < ring.size() && ring.size() > 3; ++k) {
            const size_t m = ring.size();
            const float area = Cross2(poly[ring[(k + m - 1) % m]], poly[ring[k]], poly[ring[(k + 1) % m]]);
            if (area < bestArea) {
              bestArea = area;
              best = k;
            }
          }
          const size_t m = ring.size();
          const uint32_t a = ring[(best + m - 1) % m], b = ring[best], c = ring[(best + 1) % m];
          indices.insert(indices.end(), {base + a, base + c, base + b});             // top, facing up
          indices.insert(indices.end(), {base + n + a, base + n + b, base + n + c}); // bottom, facing down
          ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(best));
        }
      }
  // The rim walls, one quad per outline edge.
  const auto n = static_cast<uint32_t>(outline.size());
  for (uint32_t i = 0; i < n; ++i) {
    const Vec2 a = outline[i], b = outline[(i + 1) % n];
    const auto base = static_cast<uint32_t>(positions.size());
    positions.insert(positions.end(), {{a.x, 0, a.y}, {b.x, 0, b.y}, {b.x, bottom, b.y}, {a.x, bottom, a.y}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return mesh;
}

std::shared_ptr<Mesh> FloorMesh(MapShape shape) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "floor";
  std::vector<Vec3> positions, normals;
  std::vector<uint32_t> indices;
  Extrude(Outline(shape), positions, indices, &normals);
  mesh->vertices.reserve(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    Vertex v;
    v.position = positions[i];
    v.normal = normals[i];
    v.uv = {positions[i].x / (2 * kFloorRadius) + 0.5f, positions[i].z / (2 * kFloorRadius) + 0.5f};
    // Sides darker than the top, so the edge reads at a glance.
    v.color = normals[i].y > 0.5f ? Vec4(1.0f) : Vec4(0.72f, 0.66f, 0.6f, 1.0f);
    mesh->vertices.push_back(v);
  }
  mesh->indices = std::move(indices);
  mesh->version = 1;
  return mesh;
}

} // namespace maps
