#include "arena/MapShapes.h"

#include "content/art/Platforms.h"
#include "platform/physics.h"
#include "platform/render.h"

#include <array>
#include <cmath>

namespace maps {

namespace {
constexpr float kPi = 3.14159265f;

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

std::shared_ptr<const PrismShape> FloorSolid(MapShape shape) {
  // Spheres rest on it and rays hit it in closed form: a triangle mesh would test every
  // triangle near each cat, every physics step, and every downward ray.
  return PrismShape::Make(Outline(shape), 0.0f, -kFloorThickness);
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
