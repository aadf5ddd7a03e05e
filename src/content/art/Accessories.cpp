/*
 * Models the cat's skin parts in code and hands them out by slot and item. Each maker function
 * adds lathed profiles, rings, tubes and ellipsoids to a MeshBuilder, in the cat's own frame. The
 * first call of Find runs the whole table of makers and keeps the meshes and materials for the
 * life of the process, so later calls share the same objects. The functions at the end are thin
 * lookups on top of Find.
 */
#include "content/art/Accessories.h"

#include "content/art/CatModel.h"
#include "content/art/MeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cmath>

namespace art {
namespace {

// A cone in five bands of alternating colour. The radius runs out at height 0.44 but the bands
// stop at 0.42, where it is still about 0.009; the ball at 0.44 covers that small opening.
void PartyHat(MeshBuilder& b) {
  const Mat4 xf = Xf({0.06f, kHatHeight - 0.03f, 0.02f}, {0, 0, -14});
  const Vec4 colors[2] = {Rgb(255, 120, 150), Rgb(255, 226, 110)};
  const int bands = 5;
  for (int i = 0; i < bands; ++i) {
    const float y0 = 0.42f * static_cast<float>(i) / bands, y1 = 0.42f * static_cast<float>(i + 1) / bands;
    // Both edges use the same formula, so neighbouring bands meet without a gap: band 1 goes from
    // height 0.084 to 0.168 and from radius 0.154 to 0.117.
    const float r0 = 0.19f * (1.0f - y0 / 0.44f), r1 = 0.19f * (1.0f - y1 / 0.44f);
    b.Lathe({{r0, y0}, {r1, y1}}, xf, colors[i % 2], 20);
  }
  b.Lathe({{0.0f, 0.0f}, {0.19f, 0.0f}}, xf, colors[0], 20); // base (seen from below)
  b.Ellipsoid(xf * glm::scale(glm::translate(Mat4(1.0f), {0, 0.44f, 0}), Vec3(0.055f)), Rgb(120, 200, 255),
              12, 8);
}

void TopHat(MeshBuilder& b) {
  const Mat4 xf = Xf({0.0f, kHatHeight - 0.02f, -0.02f}, {-6, 0, 8});
  const Vec4 black = Rgb(58, 54, 72), band = Rgb(235, 84, 96);
  // The brim's profile leaves the axis along the bottom and returns to it along the top, which
  // closes the disc. The band starts at its upper face, 0.03, and the black crown where the band
  // ends, 0.08.
  b.Lathe({{0.0f, 0.0f}, {0.25f, 0.0f}, {0.26f, 0.015f}, {0.25f, 0.03f}, {0.0f, 0.03f}}, xf, black, 28);
  b.Lathe({{0.15f, 0.03f}, {0.15f, 0.08f}}, xf, band, 24);
  b.Lathe({{0.15f, 0.08f}, {0.16f, 0.28f}, {0.155f, 0.29f}, {0.0f, 0.29f}}, xf, black, 24);
}

void Beanie(MeshBuilder& b) {
  const Mat4 xf = Xf({0.0f, kHatHeight - 0.1f, 0.0f}, {-8, 0, 0});
  const Vec4 knit = Rgb(80, 196, 180), rim = Rgb(60, 160, 150), white = Rgb(255, 252, 246);
  std::vector<Vec2> dome;
  // A quarter of an ellipse from the rim to the top: i = 0 gives radius 0.3 at height 0.06, i = 8
  // gives radius 0 at height 0.28. The ring below sits on the first point and the ball hides the
  // last.
  for (int i = 0; i <= 8; ++i) {
    const float a = 1.5707963f * static_cast<float>(i) / 8.0f;
    dome.push_back({0.3f * std::cos(a), 0.06f + 0.22f * std::sin(a)});
  }
  b.Lathe(dome, xf, knit, 28);
  b.Torus(0.3f, 0.045f, xf * glm::translate(Mat4(1.0f), {0, 0.06f, 0}), rim, 28, 8);
  b.Ellipsoid(xf * glm::scale(glm::translate(Mat4(1.0f), {0, 0.3f, 0}), Vec3(0.085f)), white, 14, 10);
}

const float kNeckRadius = 0.462f;

void StripedScarf(MeshBuilder& b) {
  const Vec4 red = Rgb(232, 76, 84), white = Rgb(255, 244, 236);
  // The scale is applied before the move, so the ring is flattened about its own centre and stays
  // at kScarfHeight.
  const Mat4 ring = glm::scale(glm::translate(Mat4(1.0f), {0, kScarfHeight, 0}), {1.0f, 0.85f, 1.0f});
  b.Torus(kNeckRadius, 0.07f, ring, red, 36, 10);
  // The loose end hangs at the front, off to one side, in stripes.
  const Vec3 top{0.22f, kScarfHeight - 0.02f, 0.43f};
  // Each piece starts where the one before it ended, a step of (0.015, -0.06, 0.012) further on,
  // so the end hangs down while drifting outwards and forwards. Even pieces are red, odd ones
  // white.
  for (int i = 0; i < 4; ++i) {
    const Vec3 a = top + Vec3(0.015f * static_cast<float>(i), -0.06f * static_cast<float>(i),
                              0.012f * static_cast<float>(i));
    const Vec3 c = a + Vec3(0.015f, -0.06f, 0.012f);
    b.Ellipsoid(AlongY((a + c) * 0.5f, c - a, {0.075f, 0.04f, 0.03f}), i % 2 ? white : red, 12, 6);
  }
}

void BellCollar(MeshBuilder& b) {
  const Vec4 blue = Rgb(84, 140, 240), gold = Rgb(255, 204, 72), dark = Rgb(120, 84, 30);
  b.Torus(kNeckRadius - 0.01f, 0.035f, glm::translate(Mat4(1.0f), {0, kScarfHeight + 0.02f, 0}), blue, 36, 8);
  const Vec3 bell{0.0f, kScarfHeight - 0.07f, 0.47f};
  b.Ellipsoid(Xf(bell, Vec3(0), Vec3(0.075f)), gold, 16, 10);
  b.Ellipsoid(Xf(bell + Vec3(0, -0.035f, 0.05f), {20, 0, 0}, {0.04f, 0.012f, 0.02f}), dark, 10, 6);
}

void BowTie(MeshBuilder& b) {
  const Vec4 pink = Rgb(255, 110, 170), band = Rgb(230, 90, 150);
  b.Torus(kNeckRadius - 0.01f, 0.025f, glm::translate(Mat4(1.0f), {0, kScarfHeight + 0.02f, 0}), band, 36, 6);
  const Vec3 knot{0.0f, kScarfHeight - 0.01f, 0.475f};
  // The same profile is turned once to each side. It widens away from the knot, from 0.035 to
  // 0.075, and the knot drawn afterwards covers the place where the two halves meet.
  for (float side : {-1.0f, 1.0f})
    b.Lathe({{0.0f, 0.0f}, {0.035f, 0.03f}, {0.075f, 0.12f}, {0.07f, 0.15f}, {0.0f, 0.16f}},
            AlongY(knot, {side, 0.0f, 0.12f}, {1.0f, 1.0f, 0.45f}), pink, 14);
  b.Ellipsoid(Xf(knot, Vec3(0), {0.04f, 0.045f, 0.035f}), band, 12, 8);
}

void ClownNose(MeshBuilder& b) {
  b.Ellipsoid(Xf({0.0f, -0.02f, kNoseForward + 0.03f}, Vec3(0), Vec3(0.075f)), Rgb(240, 60, 70), 18, 12);
}

void Moustache(MeshBuilder& b) {
  const Vec4 brown = Rgb(82, 60, 52);
  for (float side : {-1.0f, 1.0f}) {
    std::vector<Vec3> path;
    std::vector<float> r;
    for (int i = 0; i <= 8; ++i) {
      const float t = static_cast<float>(i) / 8.0f;
      const float x = side * (0.01f + 0.17f * t);
      // The sine makes the hair sag and the square lifts its tip: y is -0.06 at the nose, -0.075
      // halfway and 0 at the end. Meanwhile the radius shrinks from 0.034 to 0.0115.
      const float y = -0.06f - 0.03f * std::sin(t * 3.14159f) + 0.06f * t * t;
      const float z = kNoseForward - 0.01f - 0.09f * t * t;
      path.push_back({x, y, z});
      r.push_back(0.03f * (1.0f - 0.75f * t) + 0.004f);
    }
    b.Tube(path, r, Mat4(1.0f), brown, 8);
  }
}

void Glasses(MeshBuilder& b) {
  const Vec4 frame = Rgb(50, 46, 64), lens = Rgb(200, 230, 255, 90);
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 c{side * 0.155f, 0.035f, 0.51f};
    const Mat4 xf = glm::translate(Mat4(1.0f), c) * glm::mat4_cast(maths::Euler(90, side * 18.0f, 0));
    b.Torus(0.095f, 0.014f, xf, frame, 28, 6);
    // The lens is a little smaller than the ring's radius of 0.095 but larger than its inner edge
    // of 0.081, so its border is buried in the frame.
    b.Lathe({{0.09f, -0.003f}, {0.0f, -0.003f}}, xf, lens, 20);
    b.Tube({c + Vec3(side * 0.09f, 0.01f, -0.02f), c + Vec3(side * 0.17f, 0.03f, -0.16f)}, {0.012f, 0.012f},
           Mat4(1.0f), frame, 6);
  }
  b.Tube({{-0.07f, 0.05f, 0.525f}, {0.0f, 0.065f, 0.535f}, {0.07f, 0.05f, 0.525f}}, {0.012f, 0.012f, 0.012f},
         Mat4(1.0f), frame, 6);
}

using Maker = void (*)(MeshBuilder&);
// Indexed by slot, then item. kNames has to keep the same order, and so does the test for
// transparency in Find.
const Maker kMakers[kAccessorySlots][kItemsPerSlot] = {
    {PartyHat, TopHat, Beanie}, {StripedScarf, BellCollar, BowTie}, {ClownNose, Moustache, Glasses}};
const char* kNames[kAccessorySlots][kItemsPerSlot] = {{"party_hat", "top_hat", "beanie"},
                                                      {"striped_scarf", "bell_collar", "bow_tie"},
                                                      {"clown_nose", "moustache", "glasses"}};

struct Item {
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
};

// The table is built before the range check, so even a call with bad indices makes the parts. The
// returned pointer stays valid because the static table is never changed again.
const Item* Find(int slot, int item) {
  static const auto items = [] {
    std::array<std::array<Item, kItemsPerSlot>, kAccessorySlots> out;
    for (int s = 0; s < kAccessorySlots; ++s)
      for (int i = 0; i < kItemsPerSlot; ++i) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = kNames[s][i];
        MeshBuilder b(*mesh);
        kMakers[s][i](b);
        b.Finish();
        auto m = std::make_shared<Material>();
        m->name = kNames[s][i];
        m->mesh = mesh;
        m->rimLight = 0.2f;
        // Slot 2, item 2 is Glasses, the one part with a colour that is not opaque.
        m->transparent = s == 2 && i == 2; // tinted lenses
        out[static_cast<size_t>(s)][static_cast<size_t>(i)] = {mesh, m};
      }
    return out;
  }();
  if (slot < 0 || slot >= kAccessorySlots || item < 0 || item >= kItemsPerSlot) return nullptr;
  return &items[static_cast<size_t>(slot)][static_cast<size_t>(item)];
}

} // namespace

std::shared_ptr<Mesh> AccessoryMesh(int slot, int item) {
  const Item* i = Find(slot, item);
  return i ? i->mesh : nullptr;
}

std::shared_ptr<Material> AccessoryMaterial(int slot, int item) {
  const Item* i = Find(slot, item);
  return i ? i->material : nullptr;
}

std::vector<std::vector<std::shared_ptr<Material>>> AccessoryMaterialLists() {
  // Items are pushed in index order, so lists[s][i] is the same object as AccessoryMaterial(s, i),
  // not a copy.
  std::vector<std::vector<std::shared_ptr<Material>>> lists(kAccessorySlots);
  for (int s = 0; s < kAccessorySlots; ++s)
    for (int i = 0; i < kItemsPerSlot; ++i) lists[static_cast<size_t>(s)].push_back(AccessoryMaterial(s, i));
  return lists;
}

std::string AccessoryIconName(int slot, int item) {
  return "item_" + std::to_string(slot) + "_" + std::to_string(item);
}

} // namespace art
