/*
 * Gathers the art materials into one palette that is built on first use and then handed out by
 * reference.
 */
#include "content/Palette.h"

#include "content/art/Accessories.h"
#include "content/art/Crown.h"
#include "content/art/Platforms.h"
#include "content/art/Skins.h"
#include "platform/render.h"

#include <string>

namespace {
std::shared_ptr<Material> Colored(std::string name, const Vec4& color) {
  auto material = std::make_shared<Material>();
  material->name = std::move(name);
  material->color = color;
  return material;
}
} // namespace

// The config is ignored, so every caller gets the same palette whatever it passes.
const Palette& Palette::Get(const GameSceneConfig& /*config*/) {
  static const Palette palette = [] {
    Palette p;
    p.bodies = art::BodySkinMaterials();
    p.floors = art::FloorMaterials();
    // The lists come in slot order: hats, scarves, noses.
    const auto parts = art::AccessoryMaterialLists();
    p.hats = parts[0];
    p.scarves = parts[1];
    p.noses = parts[2];
    p.neutral = Colored("neutral", {0.8f, 0.8f, 0.85f, 1.0f});
    p.crown = art::CrownMaterial();
    return p;
  }();
  return palette;
}
