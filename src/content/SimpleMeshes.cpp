/*
 * Generates a cube and a sphere in code, with normals and texture coordinates. Each is built on
 * the first call of its accessor and kept for the life of the process, so a change to one shows
 * wherever it is used.
 */
#include "content/SimpleMeshes.h"

#include "platform/render.h"

#include <cmath>

namespace {
std::shared_ptr<Mesh> MakeCube() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "cube";
  // Each face gets its own four vertices, 24 in all, because a shared corner could not hold three
  // different normals.
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face, chosen so the triangles wind counter-clockwise seen from outside.
    const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 v = glm::cross(n, u);
    const auto base = static_cast<uint32_t>(mesh->vertices.size());
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Vec2& c : corners) {
      Vertex vertex;
      vertex.position = n * 0.5f + u * (c.x * 0.5f) + v * (c.y * 0.5f);
      vertex.normal = n;
      vertex.uv = (c + Vec2(1.0f)) * 0.5f;
      mesh->vertices.push_back(vertex);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(base + i);
  }
  return mesh;
}

std::shared_ptr<Mesh> MakeSphere() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "sphere";
  constexpr int kRings = 12;
  constexpr int kSegments = 20;
  constexpr float kPi = 3.14159265f;
  for (int r = 0; r <= kRings; ++r) {
    const float theta = kPi * static_cast<float>(r) / kRings;
    // The last column repeats the first one's positions with u = 1 instead of 0, so the texture
    // does not run backwards across the seam.
    for (int s = 0; s <= kSegments; ++s) {
      const float phi = 2.0f * kPi * static_cast<float>(s) / kSegments;
      const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      Vertex vertex;
      vertex.position = n * 0.5f;
      vertex.normal = n;
      vertex.uv = Vec2(static_cast<float>(s) / kSegments, static_cast<float>(r) / kRings);
      mesh->vertices.push_back(vertex);
    }
  }
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      // A ring holds 21 vertices, so r = 1, s = 2 gives a = 23 and b = 44 right below it. At the
      // poles one triangle of each quad shrinks to almost nothing.
      const auto a = static_cast<uint32_t>(r * (kSegments + 1) + s);
      const auto b = a + kSegments + 1;
      for (uint32_t i : {a, a + 1, b, b, a + 1, b + 1}) mesh->indices.push_back(i);
    }
  }
  return mesh;
}
} // namespace

namespace meshes {
const std::shared_ptr<Mesh>& Cube() {
  static const std::shared_ptr<Mesh> cube = MakeCube();
  return cube;
}
const std::shared_ptr<Mesh>& Sphere() {
  static const std::shared_ptr<Mesh> sphere = MakeSphere();
  return sphere;
}
} // namespace meshes
