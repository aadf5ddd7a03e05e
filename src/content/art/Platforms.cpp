/*
 * Generates the island meshes and the floor materials that go on them. MakePlatform caps an
 * outline with a fan, then hangs rings of vertices below it down to a tip. Mesh and texture share
 * one layout: the top reads the left three quarters of the image and the sides read a single
 * column in the rest, so the UVs in MakePlatform and the branches in MakeFloor must change
 * together. A FloorStyle supplies the top pattern and the three side colours. The meshes and
 * materials are built once, on first use, and then shared.
 */
#include "content/art/Platforms.h"

#include "arena/PlatformOutlines.h"
#include "content/art/MeshBuilder.h"
#include "content/art/Paint.h"

#include <array>
#include <cmath>

namespace art {
namespace {

// The arena's outline (arena/PlatformOutlines.h), counter-clockwise from above.
std::vector<Vec2> Outline(PlatformShape shape) { return maps::UnitOutline(static_cast<MapShape>(shape)); }

// Texture layout: the left 3/4 is the top (planar over x, z), the right 1/4 a
// vertical strip for the rim (top rows) down to the underside (bottom rows).
constexpr float kTopU = 0.75f;
// The middle of the right quarter (0.75 to 1), well away from the top's pixels, so filtering does
// not mix the two.
constexpr float kSideU = 0.875f;

std::shared_ptr<Mesh> MakePlatform(PlatformShape shape) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "platform";
  MeshBuilder b(*mesh);
  const std::vector<Vec2> outline = Outline(shape);
  const size_t n = outline.size();
  const Vec4 white{1, 1, 1, 1};
  // Maps -1..1 to the top's part of the image. The inset below keeps the edge clear of the strip:
  // a rim point at x = 1 moves to 0.965 and gets u = 0.737.
  auto topUv = [](Vec2 p) { return Vec2((p.x * 0.5f + 0.5f) * kTopU, p.y * 0.5f + 0.5f); };
  // Top: a fan from the centre, slightly inset for the rounded rim.
  const float inset = 0.035f, rimDrop = 0.05f, wall = 0.16f, depth = 0.5f;
  const uint32_t center = b.AddVertex({0, 0, 0}, {0, 1, 0}, topUv({0, 0}), white);
  std::vector<Vec2> normals(n);
  for (size_t i = 0; i < n; ++i) {
    // The direction between the two neighbours approximates the tangent at i. Adding n before
    // subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
    const Vec2 t = outline[(i + 1) % n] - outline[(i + n - 1) % n];
    normals[i] = glm::normalize(Vec2(t.y, -t.x)); // outward for counter-clockwise outlines
  }
  const auto ringTop = static_cast<uint32_t>(mesh->vertices.size());
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = outline[i] - normals[i] * inset;
    b.AddVertex({p.x, 0, p.y}, {0, 1, 0}, topUv(p), white);
  }
  for (size_t i = 0; i < n; ++i) {
    const auto a = static_cast<uint32_t>(ringTop + i), c = static_cast<uint32_t>(ringTop + (i + 1) % n);
    // Next point before the current one, so the triangle faces up for the same outline direction
    // that makes the normals point outward.
    b.AddTriangle(center, c, a);
  }
  // Rim and walls: rings of (offset out, height, normal tilt, strip v, shade).
  struct Ring {
    float out, y, ny, v, shade;
  };
  const Ring rings[] = {{-inset, 0.0f, 1.0f, 0.0f, 1.0f},
                        {-inset * 0.3f, -rimDrop * 0.25f, 0.7f, 0.04f, 1.0f},
                        {0.0f, -rimDrop, 0.0f, 0.1f, 0.97f},
                        {0.0f, -wall, 0.0f, 0.35f, 0.9f},
                        {-0.08f, -wall - 0.06f, -0.5f, 0.45f, 0.8f},
                        {-0.3f, -depth * 0.6f, -0.6f, 0.7f, 0.65f},
                        {-0.62f, -depth * 0.92f, -0.85f, 0.92f, 0.5f},
                        {-0.8f, -depth, -1.0f, 1.0f, 0.45f}};
  uint32_t prevRing = 0;
  for (size_t r = 0; r < std::size(rings); ++r) {
    const Ring& ring = rings[r];
    const auto first = static_cast<uint32_t>(mesh->vertices.size());
    // Runs to n inclusive: the first point is repeated at the end, so the quads below can use a +
    // 1 without a modulo.
    for (size_t i = 0; i <= n; ++i) {
      const size_t k = i % n;
      const Vec2 radial = outline[k];
      // `out` has two meanings. Down to -0.2 it is an offset along the normal; below that it
      // scales the outline towards the centre, so -0.3 gives 70% of its size. Long offsets along
      // the normals could fold a concave outline over itself, which scaling avoids.
      const Vec2 p = ring.out < -0.2f ? radial * (1.0f + ring.out) : outline[k] + normals[k] * ring.out;
      // The sideways part shrinks as the tilt grows: ny = 0 points straight out, and 1 or -1
      // straight up or down.
      const Vec3 nn = maths::Normalized(Vec3(normals[k].x * (1.0f - std::abs(ring.ny)), ring.ny,
                                             normals[k].y * (1.0f - std::abs(ring.ny))));
      // Roughens the rock from the fifth ring down by a height factor of 0.9 to 1.1. Hashing k
      // rather than i gives the repeated last vertex the height of the first, so no crack opens
      // there.
      const float wobble = r >= 4 ? 0.9f + 0.2f * Hash2(static_cast<int>(k), static_cast<int>(r), 3) : 1.0f;
      b.AddVertex({p.x, ring.y * wobble, p.y}, nn, {kSideU, ring.v}, Vec4(Vec3(ring.shade), 1));
    }
    if (r > 0)
      for (size_t i = 0; i < n; ++i) {
        const auto a = static_cast<uint32_t>(prevRing + i), c = static_cast<uint32_t>(first + i);
        b.AddTriangle(a, a + 1, c + 1);
        b.AddTriangle(a, c + 1, c);
      }
    prevRing = first;
  }
  // Closes the underside, a little below the nominal depth, at y = -0.55.
  const uint32_t tip = b.AddVertex({0, -depth - 0.05f, 0}, {0, -1, 0}, {kSideU, 1.0f}, Vec4(Vec3(0.4f), 1));
  for (size_t i = 0; i < n; ++i)
    b.AddTriangle(static_cast<uint32_t>(prevRing + i), static_cast<uint32_t>(prevRing + i + 1), tip);
  b.Finish();
  return mesh;
}

struct FloorStyle {
  const char* name;
  Vec4 (*top)(float x, float y);
  Vec4 rim, side, bottom;
};

Vec4 Grass(float x, float y) {
  const float n = Fbm(x * 10, y * 10, 7, 4);
  Vec4 c = glm::mix(Rgb(120, 200, 96), Rgb(150, 222, 110), n);
  // Little flowers.
  const int cx = static_cast<int>(x * 22), cy = static_cast<int>(y * 22);
  const Vec2 f{(static_cast<float>(cx) + 0.5f) / 22.0f, (static_cast<float>(cy) + 0.5f) / 22.0f};
  // About one cell in seven gets a flower. Distances are in cell widths, and the petal ends at
  // 0.24, inside the cell's half width of 0.5, so no neighbouring cells need checking.
  if (Hash2(cx, cy, 2) > 0.86f) {
    const float d = glm::length(Vec2(x, y) - f) * 22.0f;
    const Vec4 petal = Hash2(cx, cy, 4) > 0.5f ? Rgb(255, 250, 240) : Rgb(255, 214, 90);
    c = glm::mix(c, petal, Smooth(0.24f, 0.16f, d));
  }
  return c;
}

Vec4 Tiles(float x, float y) {
  const int tx = static_cast<int>(x * 8), ty = static_cast<int>(y * 8);
  const Vec4 a = Rgb(170, 226, 214), b = Rgb(252, 240, 222);
  Vec4 c = ((tx + ty) % 2) ? a : b;
  const float fx = x * 8 - static_cast<float>(tx), fy = y * 8 - static_cast<float>(ty);
  // The distance to the nearest tile edge sets the grout: full at 0, half at 0.02, gone at 0.04 of
  // a tile.
  const float grout = Smooth(0.04f, 0.0f, std::min({fx, fy, 1 - fx, 1 - fy}));
  return glm::mix(c, Rgb(210, 206, 214), grout * 0.8f);
}

Vec4 Planks(float x, float y) {
  const float row = std::floor(y * 10);
  const float shift = Hash2(static_cast<int>(row), 0, 8);
  const float fy = y * 10 - row;
  // A random shift per row staggers the plank ends. The whole part of the same sum picks the
  // plank's tint, so the tint changes exactly at a seam.
  const float fx = std::fmod(x * 3 + shift, 1.0f);
  Vec4 c = glm::mix(Rgb(222, 170, 116), Rgb(236, 190, 136),
                    Hash2(static_cast<int>(row), static_cast<int>(x * 3 + shift), 9));
  c = glm::mix(c, Rgb(196, 146, 98), Fbm(x * 40, y * 4, 5, 3) * 0.5f);
  // The two limits differ because the cells do: 0.06 of a tenth and 0.015 of a third give seams of
  // nearly equal width, 0.006 and 0.005.
  const float seam =
      std::max(Smooth(0.06f, 0.0f, std::min(fy, 1 - fy)), Smooth(0.015f, 0.0f, std::min(fx, 1 - fx)));
  return glm::mix(c, Rgb(150, 100, 66), seam * 0.8f);
}

Vec4 Candy(float x, float y) {
  const float r = glm::length(Vec2(x, y) - Vec2(0.5f));
  const float a = std::atan2(y - 0.5f, x - 0.5f);
  // Six arms, twisted by the radius. The factor on the angle must stay whole, or a seam shows
  // where atan2 jumps from pi to -pi.
  const float swirl = std::sin(a * 6.0f + r * 30.0f);
  Vec4 c = glm::mix(Rgb(255, 182, 206), Rgb(255, 246, 250), Smooth(-0.1f, 0.1f, swirl));
  return glm::mix(c, Rgb(255, 210, 120), Smooth(0.06f, 0.04f, r));
}

const FloorStyle kStyles[] = {
    {"floor_grass", Grass, Rgb(110, 180, 80), Rgb(150, 108, 76), Rgb(110, 84, 70)},
    {"floor_tiles", Tiles, Rgb(236, 232, 240), Rgb(172, 168, 190), Rgb(120, 118, 140)},
    {"floor_planks", Planks, Rgb(196, 146, 98), Rgb(160, 112, 78), Rgb(112, 84, 70)},
    {"floor_candy", Candy, Rgb(255, 236, 244), Rgb(150, 96, 84), Rgb(110, 70, 64)},
};

std::shared_ptr<Material> MakeFloor(const FloorStyle& s) {
  auto m = std::make_shared<Material>();
  m->name = s.name;
  m->rimLight = 0.0f;
  // `s` is one of kStyles, which outlive every texture.
  m->texture = MakeTexture(m->name, 512, 384, [&s](float u, float v) {
    // Stretches the left part back to 0..1, so the patterns need not know about the strip.
    if (u < kTopU) return s.top(u / kTopU, v);
    if (v < 0.1f) return glm::mix(s.rim, s.side, Smooth(0.02f, 0.1f, v));
    const float rock = Fbm(u * 30, v * 30, 13, 3) * 0.15f;
    // Brightness varies between 0.92 and 1.07; PaintTexture clamps what goes above 1.
    return glm::mix(s.side, s.bottom, Smooth(0.3f, 1.0f, v)) * (0.92f + rock);
  });
  return m;
}

} // namespace

std::shared_ptr<Mesh> PlatformMesh(PlatformShape shape) {
  static const auto meshes = [] {
    std::array<std::shared_ptr<Mesh>, kPlatformShapeCount> out;
    for (int i = 0; i < kPlatformShapeCount; ++i)
      out[static_cast<size_t>(i)] = MakePlatform(static_cast<PlatformShape>(i));
    return out;
  }();
  // Out-of-range values fall back to the nearest valid shape.
  const int i = std::clamp(static_cast<int>(shape), 0, kPlatformShapeCount - 1);
  return meshes[static_cast<size_t>(i)];
}

const std::vector<std::shared_ptr<Material>>& FloorMaterials() {
  static const std::vector<std::shared_ptr<Material>> materials = [] {
    std::vector<std::shared_ptr<Material>> out;
    // The list keeps the order of kStyles, so an index into it selects the same floor as an index
    // there.
    for (const FloorStyle& s : kStyles) out.push_back(MakeFloor(s));
    return out;
  }();
  return materials;
}

} // namespace art
