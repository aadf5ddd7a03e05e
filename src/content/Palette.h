#pragma once
// Materials of the game scene: body skins, floor looks and the skin parts' items.
// The generated art's materials (content/art/), shared by every game scene.
#include "content/GameSceneConfig.h"

#include <memory>
#include <vector>

class Material;

struct Palette {
  std::vector<std::shared_ptr<Material>> bodies; // GameManager.CatMat
  std::vector<std::shared_ptr<Material>> floors; // GameManager.MatMap
  std::vector<std::shared_ptr<Material>> hats, scarves, noses;
  std::shared_ptr<Material> neutral; // markers, preview stand
  std::shared_ptr<Material> crown;

  // Made once per process and shared by every game scene.
  static const Palette& Get(const GameSceneConfig& config);
};
