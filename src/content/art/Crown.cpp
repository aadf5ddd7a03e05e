/*
 * Builds the crown as one mesh, with its colours in the vertices, and attaches it to a parent
 * object. The mesh and material are made on first use and shared by every crown, so per-crown
 * changes belong on the object BuildCrown returns, which is null without a parent.
 */
#include "content/art/Crown.h"

#include "content/art/MeshBuilder.h"
#include "platform/render.h"
#include "platform/scene.h"

#include <cmath>

namespace art {

std::shared_ptr<Mesh> CrownMesh() {
  static const std::shared_ptr<Mesh> mesh = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "crown";
    MeshBuilder b(*m);
    const Vec4 gold = Rgb(255, 200, 60), deep = Rgb(236, 160, 40), pearl = Rgb(255, 250, 236);
    const Vec4 gems[3] = {Rgb(240, 70, 100), Rgb(80, 170, 255), Rgb(90, 220, 130)};
    // Runs out along the underside, up the outer wall, over the rim and back down inside. Lathe
    // takes its normals from this order; reversed, they would point into the metal.
    b.Lathe({{0.0f, 0.0f},
             {0.22f, 0.0f},
             {0.23f, 0.02f},
             {0.23f, 0.1f},
             {0.21f, 0.1f},
             {0.2f, 0.02f},
             {0.0f, 0.02f}},
            Mat4(1.0f), deep, 32);
    for (int i = 0; i < 5; ++i) {
      const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 5.0f;
      const Vec3 dir{std::sin(a), 0, std::cos(a)};
      const Vec3 base = dir * 0.205f + Vec3(0, 0.08f, 0);
      b.Lathe({{0.07f, 0.0f}, {0.05f, 0.08f}, {0.02f, 0.15f}, {0.0f, 0.16f}},
              AlongY(base, Vec3(0, 1, 0) + dir * 0.15f, {1.0f, 1.0f, 0.45f}), gold, 12);
      // Sits on the tip of the leaning point: 0.16 along its axis is about 0.024 outwards and
      // 0.158 up.
      b.Ellipsoid(Xf(base + dir * 0.025f + Vec3(0, 0.165f, 0), Vec3(0), Vec3(0.03f)), pearl, 10, 6);
      // The colours run 0, 1, 2, 0, 1 round the band, so no two neighbours match, even where the
      // last meets the first.
      b.Ellipsoid(AlongY(dir * 0.232f + Vec3(0, 0.055f, 0), dir, {0.03f, 0.012f, 0.03f}), gems[i % 3], 10, 6);
    }
    b.Finish();
    return m;
  }();
  return mesh;
}

std::shared_ptr<Material> CrownMaterial() {
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "crown";
    m->rimLight = 0.45f;
    return m;
  }();
  return material;
}

GameObject* BuildCrown(GameObject* parent) {
  if (!parent) return nullptr;
  GameObject* crown = parent->CreateChild("Crown");
  auto* r = crown->AddComponent<MeshRenderer>();
  r->mesh = CrownMesh();
  r->material = CrownMaterial();
  return crown;
}

} // namespace art
