#include "content/art/Pedestal.h"

#include "content/art/MeshBuilder.h"
#include "platform/render.h"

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

} // namespace art
