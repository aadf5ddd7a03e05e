/*
 * Turns simple shapes into vertices and triangles appended to a mesh the caller owns. Each shape
 * notes the current vertex count, adds a grid of vertices row by row, then has StitchGrid join
 * them using that count as its base, so nothing else may add vertices in between. AddVertex
 * settles the texture coordinates, which means uvMode and sphereCenter must be set before a shape
 * is added. Finish comes last.
 */
#include "content/art/MeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace art {
namespace {
constexpr float kPi = 3.14159265f;
}

Vec4 Rgb(int r, int g, int b, int a) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f};
}

// Scale applies first, then rotation, then translation, so the scale follows the shape's own axes
// and does not stretch the position.
Mat4 Xf(const Vec3& position, const Vec3& euler, const Vec3& scale) {
  Mat4 m = glm::translate(Mat4(1.0f), position);
  m = m * glm::mat4_cast(maths::Euler(euler));
  return glm::scale(m, scale);
}

// The scale acts before the turn, so its y is the extent along the direction. The turn is the
// shortest one from +y, which leaves no control over the twist about the direction.
Mat4 AlongY(const Vec3& position, const Vec3& direction, const Vec3& scale) {
  const Vec3 d = maths::Normalized(direction);
  const Quat q = glm::rotation(maths::kUp, d);
  return glm::scale(glm::translate(Mat4(1.0f), position) * glm::mat4_cast(q), scale);
}

Vec2 MeshBuilder::UvFor(const Vec3& p, const Vec2& local) const {
  if (uvMode == UvMode::Local) return local;
  const Vec3 d = maths::Normalized(p - sphereCenter);
  // u runs 0.5..1.5 (textures repeat): the face (+z) is at 0.5 and the cut of the
  // angle lies there too, where only the body ball's own meridian sits.
  const float u = std::atan2(-d.x, -d.z) / (2.0f * kPi) + 1.0f;
  // Rounding can push d.y slightly past 1, where acos has no result, hence the clamp. v runs from
  // 0 at the top to 1 at the bottom.
  const float v = std::acos(std::clamp(d.y, -1.0f, 1.0f)) / kPi;
  return {u, v};
}

// In Spherical mode the passed uv is ignored and the coordinates come from the final position p.
// The returned index counts from the start of the mesh, not of the shape.
uint32_t MeshBuilder::AddVertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Vec4& color) {
  mesh_.vertices.push_back({p, n, UvFor(p, uv), color});
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  mesh_.indices.push_back(a);
  mesh_.indices.push_back(b);
  mesh_.indices.push_back(c);
}

void MeshBuilder::Ellipsoid(const Mat4& xf, const Vec4& color, int segments, int rings) {
  // The inverse transpose keeps normals perpendicular under uneven scaling, where the plain matrix
  // would skew them. It needs an invertible transform, so no scale component may be zero.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  // A ball around the mapping centre takes its longitude from its own meridians,
  // so the angle's cut becomes a seam between two columns of vertices.
  const bool centred = uvMode == UvMode::Spherical && glm::length(Vec3(xf[3]) - sphereCenter) < 1e-4f;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = v * kPi;
    // The extra column repeats the first one's positions, so u can end at 1 without running back
    // to 0 across the last cell.
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float th = u * 2.0f * kPi;
      const Vec3 n{std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th)};
      const uint32_t index = AddVertex(Vec3(xf * Vec4(n, 1)), maths::Normalized(nm * n), {u, v}, color);
      // Gives the first column 0.5 and the last 1.5, though they share positions that atan2 cannot
      // tell apart. A quarter turn, at +x, gives 0.75, the same as UvFor. That match holds for a
      // ball that is unrotated and equally wide in x and z, as the cat's body is.
      if (centred) mesh_.vertices[index].uv.x = u + 0.5f;
    }
  }
  StitchGrid(base, rings, segments, /*mirrored=*/false);
}

void MeshBuilder::Lathe(const std::vector<Vec2>& profile, const Mat4& xf, const Vec4& color, int segments) {
  if (profile.size() < 2) return;
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  const size_t n = profile.size();
  for (size_t i = 0; i < n; ++i) {
    // Profile normal from the neighbouring points.
    const Vec2 prev = profile[i > 0 ? i - 1 : i], next = profile[i + 1 < n ? i + 1 : i];
    const Vec2 t = next - prev;
    // The profile's tangent turned a quarter clockwise: a wall going straight up, (0, 1), gets (1,
    // 0), facing outwards. Where the neighbours coincide there is no tangent, so the normal falls
    // back to straight up.
    Vec2 pn = glm::length(t) > 1e-6f ? glm::normalize(Vec2(t.y, -t.x)) : Vec2(0, 1);
    const float v = static_cast<float>(i) / static_cast<float>(n - 1);
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float th = u * 2.0f * kPi;
      const Vec3 dir{std::sin(th), 0, std::cos(th)};
      const Vec3 p = dir * profile[i].x + Vec3(0, profile[i].y, 0);
      const Vec3 nn = dir * pn.x + Vec3(0, pn.y, 0);
      AddVertex(Vec3(xf * Vec4(p, 1)), maths::Normalized(nm * nn), {u, v}, color);
    }
  }
  StitchGrid(base, static_cast<int>(n) - 1, segments, /*mirrored=*/true);
}

void MeshBuilder::Torus(float major, float minor, const Mat4& xf, const Vec4& color, int segments,
                        int sides) {
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    const float u = static_cast<float>(s) / static_cast<float>(segments);
    const float th = u * 2.0f * kPi;
    const Vec3 dir{std::sin(th), 0, std::cos(th)};
    for (int k = 0; k <= sides; ++k) {
      const float v = static_cast<float>(k) / static_cast<float>(sides);
      const float ph = v * 2.0f * kPi;
      const Vec3 n = dir * std::cos(ph) + Vec3(0, std::sin(ph), 0);
      const Vec3 p = dir * major + n * minor;
      AddVertex(Vec3(xf * Vec4(p, 1)), maths::Normalized(nm * n), {u, v}, color);
    }
  }
  StitchGrid(base, segments, sides, /*mirrored=*/false);
}

void MeshBuilder::Tube(const std::vector<Vec3>& path, const std::vector<float>& radius, const Mat4& xf,
                       const Vec4& color, int sides, bool caps) {
  // A mismatch drops the whole tube without any report, so a missing shape may just be a wrong
  // radius count.
  if (path.size() < 2 || radius.size() != path.size()) return;
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  const size_t n = path.size();
  // The slanted helper vector keeps the cross product from vanishing on a vertical path: straight
  // up gives (0.2, 0, -0.3) before normalising.
  Vec3 prevSide = maths::Normalized(glm::cross(path[1] - path[0], Vec3(0.3f, 1, 0.2f)));
  for (size_t i = 0; i < n; ++i) {
    const Vec3 t = maths::Normalized(path[std::min(i + 1, n - 1)] - path[i > 0 ? i - 1 : 0]);
    // Carries the previous ring's side over, minus its part along the new tangent. Picking a fresh
    // side at each point could twist the tube between rings.
    Vec3 side = maths::Normalized(prevSide - t * glm::dot(prevSide, t));
    if (glm::length(side) < 0.5f) side = maths::Normalized(glm::cross(t, Vec3(0, 0, 1)));
    prevSide = side;
    const Vec3 up = glm::cross(t, side);
    for (int k = 0; k <= sides; ++k) {
      const float a = static_cast<float>(k) / static_cast<float>(sides) * 2.0f * kPi;
      const Vec3 nn = side * std::cos(a) + up * std::sin(a);
      AddVertex(Vec3(xf * Vec4(path[i] + nn * radius[i], 1)), maths::Normalized(nm * nn),
                {static_cast<float>(k) / static_cast<float>(sides),
                 static_cast<float>(i) / static_cast<float>(n - 1)},
                color);
    }
  }
  StitchGrid(base, static_cast<int>(n) - 1, sides, /*mirrored=*/true);
  if (!caps) return;
  // Round ends.
  for (size_t end : {size_t{0}, n - 1}) {
    const Vec3 c = path[end];
    const float r = radius[end];
    // A whole ball is added at each end, its inner half hidden in the tube. Multiplying by xf last
    // puts it through the same transform as the path.
    Ellipsoid(xf * glm::scale(glm::translate(Mat4(1.0f), c), Vec3(r)), color, sides, sides / 2 + 1);
  }
}

// With 2 columns and base 0 a row holds 3 vertices, so the first cell has a = 0 and b = 3 and
// yields 0, 3, 1 and 1, 3, 4, or mirrored 0, 1, 3 and 1, 4, 3. Lathe and Tube need the mirrored
// order because their rows and columns run the other way round; with it, all shapes wind
// counter-clockwise seen from outside, unless the transform itself mirrors.
void MeshBuilder::StitchGrid(uint32_t base, int rows, int columns, bool mirrored) {
  const auto row = static_cast<uint32_t>(columns + 1);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const uint32_t a = base + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(c);
      const uint32_t b = a + row;
      if (mirrored) {
        AddTriangle(a, a + 1, b);
        AddTriangle(a + 1, b + 1, b);
      } else {
        AddTriangle(a, b, a + 1);
        AddTriangle(a + 1, b, b + 1);
      }
    }
}

// Call it after the last shape, since the appending methods leave the version untouched.
void MeshBuilder::Finish() { ++mesh_.version; }

} // namespace art
