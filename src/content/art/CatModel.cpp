/*
 * Builds the two meshes of a cat and hangs them under a game object. Most features are placed by
 * direction: Surface finds the point on the squashed ball and SurfaceNormal its tilt, so ears,
 * eyes and mouth follow the ball if its shape changes, while the tail and paws have fixed
 * coordinates. Each mesh is made on first request and then shared, so a change to it shows on
 * every cat. The caller supplies the body's material; the face's is shared too.
 */
#include "content/art/CatModel.h"

#include "content/art/MeshBuilder.h"
#include "platform/scene.h"

#include <cmath>

namespace art {
namespace {

// The ball: slightly squashed, resting on y = -0.5.
const Vec3 kBodyCenter{0, -0.03f, 0};
const Vec3 kBodyRadii{0.5f, 0.47f, 0.5f};

// A point on the ball's surface in direction `d`, pushed out by `lift`.
Vec3 Surface(Vec3 d, float lift = 0.0f) {
  // Dividing the unit direction by the radii and inverting the length gives the distance from
  // centre to surface. Straight up that is 1 / (1 / 0.47) = 0.47, so the point lies at y = 0.44.
  // The lift is added along this ray, not along the normal.
  d = maths::Normalized(d);
  const Vec3 q = d / kBodyRadii;
  const float t = 1.0f / glm::length(q);
  return kBodyCenter + d * (t + lift);
}

// Dividing by the squared radii gives the gradient of the ellipsoid's equation, which is
// perpendicular to the surface; the plain direction from the centre would tilt features wherever
// the radii differ.
Vec3 SurfaceNormal(const Vec3& p) { return maths::Normalized((p - kBodyCenter) / (kBodyRadii * kBodyRadii)); }

std::shared_ptr<Mesh> MakeBody() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "cat_body";
  MeshBuilder b(*mesh);
  b.uvMode = UvMode::Spherical;
  // Must equal the ball's own centre, because Ellipsoid compares the two before it makes the
  // texture seam at the face. The paws span x from 0.08 to 0.32 on either side, clear of that seam
  // at x = 0.
  b.sphereCenter = kBodyCenter;
  const Vec4 white{1, 1, 1, 1};
  b.Ellipsoid(Xf(kBodyCenter, Vec3(0), kBodyRadii), white, 28, 18);
  // Ears: soft cones leaning out.
  for (float side : {-1.0f, 1.0f}) {
    // Sunk into the ball because the profile starts at radius 0.15 and leaves the base open.
    // MakeFace repeats this base and direction for the inner ears, so change both together.
    const Vec3 base = Surface({side * 0.48f, 0.8f, 0.12f}, -0.03f);
    const Vec3 dir{side * 0.45f, 1.0f, -0.05f};
    b.Lathe({{0.15f, 0.0f}, {0.14f, 0.06f}, {0.1f, 0.14f}, {0.05f, 0.21f}, {0.015f, 0.25f}, {0.0f, 0.255f}},
            AlongY(base, dir, {1.0f, 1.0f, 0.62f}), white, 10);
  }
  // Tail: a curl up from the back.
  std::vector<Vec3> tail{{0.0f, -0.28f, -0.42f}, {0.04f, -0.22f, -0.58f}, {0.1f, -0.08f, -0.68f},
                         {0.14f, 0.08f, -0.7f},  {0.16f, 0.2f, -0.64f},   {0.14f, 0.28f, -0.56f}};
  // The path starts just inside the ball, which hides the joint. Tube adds nothing unless there is
  // one radius per path point, six of each here.
  b.Tube(tail, {0.085f, 0.08f, 0.075f, 0.072f, 0.07f, 0.068f}, Mat4(1.0f), white, 8);
  // Front paws peeking out.
  for (float side : {-1.0f, 1.0f})
    b.Ellipsoid(Xf({side * 0.2f, -0.43f, 0.33f}, Vec3(0), {0.12f, 0.075f, 0.13f}), white, 10, 6);
  b.Finish();
  return mesh;
}

void FaceSpot(MeshBuilder& b, Vec3 dir, float lift, Vec3 radii, const Vec4& color, int seg = 10) {
  const Vec3 p = Surface(dir, lift);
  const Vec3 n = SurfaceNormal(p);
  // Flat side along the surface normal (the ellipsoid's y axis is the normal).
  b.Ellipsoid(AlongY(p, n, radii), color, seg, seg / 2 + 1);
}

std::shared_ptr<Mesh> MakeFace() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "cat_face";
  MeshBuilder b(*mesh);
  const Vec4 eye = Rgb(38, 32, 46), shine{1, 1, 1, 1}, nose = Rgb(242, 122, 142), blush = Rgb(255, 150, 160),
             mouth = Rgb(70, 50, 60), innerEar = Rgb(255, 172, 184);
  for (float side : {-1.0f, 1.0f}) {
    // Big round eyes with two highlights each.
    FaceSpot(b, {side * 0.36f, 0.13f, 1.0f}, -0.01f, {0.085f, 0.035f, 0.1f}, eye, 14);
    // Reaches about 0.018 + 0.012 = 0.03 out, past the eye's -0.01 + 0.035 = 0.025, so the eye
    // does not swallow it. The 0.035 in x is not mirrored: it shifts both highlights the same way,
    // to 0.365 and -0.295.
    FaceSpot(b, {side * 0.33f + 0.035f, 0.2f, 1.0f}, 0.018f, {0.03f, 0.012f, 0.03f}, shine, 6);
    FaceSpot(b, {side * 0.39f - 0.02f, 0.08f, 1.0f}, 0.018f, {0.014f, 0.008f, 0.014f}, shine, 6);
    // Rosy cheeks.
    FaceSpot(b, {side * 0.62f, -0.08f, 0.85f}, -0.006f, {0.075f, 0.012f, 0.05f}, blush, 10);
    // Inner ears.
    const Vec3 base = Surface({side * 0.48f, 0.8f, 0.12f}, -0.03f);
    const Vec3 dir{side * 0.45f, 1.0f, -0.05f};
    // The forward shift brings the pink through the ear's front: 0.15 up it reaches 0.055 + 0.04 *
    // 0.35 = 0.069, where the ear is only about 0.058 deep.
    b.Lathe({{0.1f, 0.0f}, {0.08f, 0.08f}, {0.04f, 0.15f}, {0.0f, 0.18f}},
            AlongY(base + Vec3(0, 0.0f, 0.055f), dir, {1.0f, 1.0f, 0.35f}), innerEar, 8);
    // Whiskers.
    for (float k : {-1.0f, 1.0f}) {
      const Vec3 root = Surface({side * 0.28f, -0.06f + 0.04f * k, 1.0f}, 0.0f);
      const Vec3 tip = root + Vec3(side * 0.22f, 0.035f * k, -0.02f);
      b.Tube({root, (root + tip) * 0.5f + Vec3(0, 0.01f, 0), tip}, {0.007f, 0.006f, 0.004f}, Mat4(1.0f),
             Rgb(250, 250, 250), 4, false);
    }
  }
  // Small nose and a "w" mouth.
  FaceSpot(b, {0.0f, 0.0f, 1.0f}, 0.0f, {0.045f, 0.03f, 0.033f}, nose, 10);
  std::vector<Vec3> w;
  for (int i = 0; i <= 8; ++i) {
    const float x = -0.07f + 0.14f * static_cast<float>(i) / 8.0f;
    // Two dips that meet in the middle: y is -0.075 at x = -0.07, 0 and 0.07, and -0.1 at x =
    // -0.035 and 0.035. These are directions at z = 1, so on the ball the mouth comes out about
    // half that size.
    const float y = -0.075f - 0.025f * std::abs(std::sin(x / 0.07f * 3.14159f));
    w.push_back(Surface({x, y, 1.0f}, 0.004f));
  }
  b.Tube(w, std::vector<float>(w.size(), 0.008f), Mat4(1.0f), mouth, 5, false);
  b.Finish();
  return mesh;
}

} // namespace

std::shared_ptr<Mesh> CatBodyMesh() {
  static const std::shared_ptr<Mesh> mesh = MakeBody();
  return mesh;
}

std::shared_ptr<Mesh> CatFaceMesh() {
  static const std::shared_ptr<Mesh> mesh = MakeFace();
  return mesh;
}

std::shared_ptr<Material> CatFaceMaterial() {
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "cat_face";
    m->rimLight = 0.05f;
    return m;
  }();
  return material;
}

MeshRenderer* BuildCatModel(GameObject* parent, const std::shared_ptr<Material>& body) {
  // There is no check for an existing model, so a second call on the same parent adds a second
  // pair of children.
  if (!parent) return nullptr;
  GameObject* bodyObject = parent->CreateChild("Body");
  auto* renderer = bodyObject->AddComponent<MeshRenderer>();
  renderer->mesh = CatBodyMesh();
  renderer->material = body;
  GameObject* face = parent->CreateChild("Face");
  auto* faceRenderer = face->AddComponent<MeshRenderer>();
  faceRenderer->mesh = CatFaceMesh();
  faceRenderer->material = CatFaceMaterial();
  faceRenderer->castShadows = false;
  return renderer;
}

} // namespace art
