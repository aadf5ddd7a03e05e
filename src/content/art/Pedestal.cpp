/*
 * Builds the meshes and materials for a round stand and for a soft disc used as a shadow. The
 * stand is turned from three coloured profiles, while the disc is laid out by hand as rings whose
 * vertex alpha fades outwards. Each function builds its object on the first call and hands the
 * same shared pointer to later callers, so a change made through one is seen by all.
 */
#include "content/art/Pedestal.h"

#include "content/art/MeshBuilder.h"
#include "platform/render.h"

#include <cmath>

namespace art {

std::shared_ptr<Mesh> PedestalMesh() {
  static const std::shared_ptr<Mesh> mesh = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "pedestal";
    MeshBuilder b(*m);
    const Vec4 side = Rgb(250, 214, 170), lip = Rgb(255, 204, 92), top = Rgb(255, 246, 232);
    // Bottom to top: a rounded foot, the side, the gold lip, then the flat top.
    b.Lathe({{0.0f, -0.34f}, {0.86f, -0.34f}, {0.92f, -0.3f}, {0.94f, -0.22f}, {0.96f, -0.08f}}, Mat4(1.0f),
            side, 40);
    // Points are (radius, height). This profile starts where the side ended, at (0.96, -0.08), so
    // the colour changes sharply without a gap.
    b.Lathe({{0.96f, -0.08f}, {1.0f, -0.05f}, {1.0f, -0.01f}, {0.97f, 0.0f}}, Mat4(1.0f), lip, 40);
    b.Lathe({{0.97f, 0.0f}, {0.0f, 0.0f}}, Mat4(1.0f), top, 40);
    b.Finish();
    return m;
  }();
  return mesh;
}

std::shared_ptr<Material> PedestalMaterial() {
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "pedestal";
    m->rimLight = 0.15f;
    return m;
  }();
  return material;
}

std::shared_ptr<Mesh> BlobShadowMesh() {
  static const std::shared_ptr<Mesh> mesh = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "blob_shadow";
    MeshBuilder b(*m);
    // Rings from the centre out, their alpha falling off smoothly to nothing.
    const int segments = 32, rings = 6;
    const uint32_t centre = b.AddVertex(Vec3(0.0f), maths::kUp, {0.5f, 0.5f}, Vec4(1, 1, 1, 1));
    for (int r = 1; r <= rings; ++r) {
      const float t = static_cast<float>(r) / rings;
      // Squared falloff: halfway out the alpha is 0.25, and the last ring reaches exactly 0, so
      // the disc has no visible edge.
      const float alpha = (1.0f - t) * (1.0f - t);
      for (int s = 0; s < segments; ++s) {
        const float a = 6.2831853f * static_cast<float>(s) / segments;
        b.AddVertex(Vec3(std::sin(a) * t, 0.0f, std::cos(a) * t), maths::kUp, {0.5f, 0.5f},
                    Vec4(1, 1, 1, alpha));
      }
    }
    auto at = [&](int ring, int s) {
      // Ring 1 starts right after the centre vertex. The modulo closes a ring: segment 32 is
      // segment 0 again.
      return centre + 1u + static_cast<uint32_t>((ring - 1) * segments + s % segments);
    };
    for (int s = 0; s < segments; ++s) b.AddTriangle(centre, at(1, s + 1), at(1, s));
    for (int r = 1; r < rings; ++r)
      for (int s = 0; s < segments; ++s) {
        b.AddTriangle(at(r, s), at(r, s + 1), at(r + 1, s + 1));
        b.AddTriangle(at(r, s), at(r + 1, s + 1), at(r + 1, s));
      }
    b.Finish();
    return m;
  }();
  return mesh;
}

std::shared_ptr<Material> BlobShadowMaterial() {
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "blob_shadow";
    m->color = {0.36f, 0.24f, 0.2f, 0.5f};
    // Shading would tint the shadow by the light, so it is unlit; it is transparent because the
    // mesh carries its fade in alpha.
    m->lit = false;
    m->transparent = true;
    m->rimLight = 0.0f;
    return m;
  }();
  return material;
}

} // namespace art
