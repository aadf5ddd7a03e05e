#include "content/art/Markers.h"

#include "combatants/SkillGlow.h"
#include "content/art/MeshBuilder.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace art {
namespace {
const Vec4 kRingColor{1.0f, 0.86f, 0.3f, 0.8f}; // the player's name colour
// The skill's dash in the skill's electric blue (the colour of the bots' skill gauges),
// which stands out on every floor and skin at a phone's size.
const Vec4 kGlowColor{0.3f, 0.78f, 1.0f, 1.0f};
const Vec4 kSparkColor{0.85f, 0.97f, 1.0f, 1.0f};
const Vec4 kTrailHead{0.45f, 0.85f, 1.0f, 1.0f};
const Vec4 kTrailTail{0.25f, 0.5f, 1.0f, 0.0f};
} // namespace

std::shared_ptr<Mesh> FloorRingMesh() {
  static const std::shared_ptr<Mesh> mesh = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "floor_ring";
    MeshBuilder b(*m);
    // A flattened torus reads as a painted ring from any camera height.
    b.Torus(0.62f, 0.07f, Xf(Vec3(0), Vec3(0), Vec3(1.0f, 0.12f, 1.0f)), Vec4(1), 40, 8);
    b.Finish();
    return m;
  }();
  return mesh;
}

std::shared_ptr<Material> FloorRingMaterial() {
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "floor_ring";
    m->color = kRingColor;
    m->lit = false;
    m->transparent = true;
    m->rimLight = 0;
    return m;
  }();
  return material;
}

namespace {
void CoverOverlays(GameObject& object) {
  const int n = object.componentCount();
  for (int i = 0; i < n; ++i)
    if (auto* r = dynamic_cast<MeshRenderer*>(object.componentAt(i));
        r && r->material && !r->material->transparent)
      r->coversOverlays = true;
  for (int i = 0; i < object.childCount(); ++i) CoverOverlays(*object.GetChild(i));
}
} // namespace

GameObject* BuildFloorRing(GameObject* cat) {
  // The ring is drawn over the whole scene, so the bots that crowd the player never
  // hide it; only the cat's own body (and what it wears) does, as a ring round its feet.
  CoverOverlays(*cat);
  GameObject* ring = cat->CreateChild("PlayerRing");
  // A tenth of the cat above its lowest point: some floors' tops sit a little above
  // where the cats rest, and would hide a ring laid at their feet.
  ring->SetLocalPosition(Vec3(0.0f, -0.40f, 0.0f));
  auto* r = ring->AddComponent<MeshRenderer>();
  r->mesh = FloorRingMesh();
  r->material = FloorRingMaterial();
  r->castShadows = false;
  r->overlay = true;
  return ring;
}

GameObject* BuildSkillGlow(GameObject* cat) {
  GameObject* holder = cat->CreateChild("SkillGlow");
  // The ribbon of the dash, on the holder so it fades out after the skill ends.
  auto* trail = holder->AddComponent<Trail>();
  trail->lifetime = 0.35f;
  trail->width = 0.5f;
  trail->headColor = kTrailHead;
  trail->tailColor = kTrailTail;
  trail->emitting = false;
  GameObject* glow = holder->CreateChild("Glow");
  auto* halo = glow->AddComponent<ParticleEffect>();
  halo->kind = ParticleEffect::Kind::Glow;
  halo->loop = true;
  halo->duration = 0.5f;
  halo->color = kGlowColor;
  auto* sparks = glow->AddComponent<ParticleEffect>();
  sparks->kind = ParticleEffect::Kind::Speed;
  sparks->loop = true;
  sparks->duration = 0.5f;
  sparks->particleCount = 24;
  sparks->color = kSparkColor;
  glow->SetActive(false);
  auto* look = holder->AddComponent<SkillGlow>();
  look->glow = glow;
  look->trail = trail;
  return holder;
}

} // namespace art
