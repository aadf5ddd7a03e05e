#pragma once
// Small helpers that append shapes to a Mesh: ellipsoids, surfaces of revolution,
// tori, tubes along a path and extruded outlines. Every shape takes a transform
// and a vertex colour; normals are smooth per shape.
#include "platform/maths.h"
#include "platform/render.h"

#include <functional>
#include <vector>

namespace art {

// How an appended shape's texture coordinates are made.
enum class UvMode {
  Local,     // the shape's own parameterisation
  Spherical, // longitude/latitude of the vertex seen from `sphereCenter` (body skins)
};

class MeshBuilder {
public:
  explicit MeshBuilder(Mesh& mesh) : mesh_(mesh) {}

  UvMode uvMode = UvMode::Local;
  Vec3 sphereCenter{0, 0, 0};

  uint32_t AddVertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Vec4& color);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

  // Unit sphere mapped through `xf` (so scales make ellipsoids).
  void Ellipsoid(const Mat4& xf, const Vec4& color, int segments = 24, int rings = 16);
  // Profile points (radius, height) turned about the y axis, bottom to top.
  void Lathe(const std::vector<Vec2>& profile, const Mat4& xf, const Vec4& color, int segments = 24);
  // Ring in the xz plane: `major` radius, `minor` tube radius.
  void Torus(float major, float minor, const Mat4& xf, const Vec4& color, int segments = 32, int sides = 10);
  // A tube through `path` with a radius per point, capped with half spheres.
  void Tube(const std::vector<Vec3>& path, const std::vector<float>& radius, const Mat4& xf,
            const Vec4& color, int sides = 10, bool caps = true);

  // Recomputes `version` so renderers upload it again.
  void Finish();

private:
  Mesh& mesh_;
  Vec2 UvFor(const Vec3& p, const Vec2& local) const;
  // Two triangles per cell of a grid of `rows` x `columns` cells whose vertices were
  // added row by row from `base` (columns + 1 per row); `mirrored` winds them the
  // other way round.
  void StitchGrid(uint32_t base, int rows, int columns, bool mirrored);
};

// A transform from position, Euler angles (degrees) and scale.
Mat4 Xf(const Vec3& position, const Vec3& euler = Vec3(0), const Vec3& scale = Vec3(1));
// Rotation taking +y onto `direction`.
Mat4 AlongY(const Vec3& position, const Vec3& direction, const Vec3& scale = Vec3(1));
// An sRGB colour from 0..255 components.
Vec4 Rgb(int r, int g, int b, int a = 255);

} // namespace art
