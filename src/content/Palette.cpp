#include "content/Palette.h"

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

const Palette& Palette::Get(const GameSceneConfig& config) {
  static const Palette palette = [&config] {
    Palette p;
    for (size_t i = 0; i < config.bodyColors.size(); ++i)
      p.bodies.push_back(Colored("cat_body_" + std::to_string(i), config.bodyColors[i]));
    for (size_t i = 0; i < config.floorColors.size(); ++i)
      p.floors.push_back(Colored("floor_" + std::to_string(i), config.floorColors[i]));
    std::vector<std::shared_ptr<Material>>* slots[3] = {&p.hats, &p.scarves, &p.noses};
    const char* names[3] = {"hat_", "scarf_", "nose_"};
    for (size_t s = 0; s < 3; ++s)
      for (size_t k = 0; k < config.partColors[s].size(); ++k)
        slots[s]->push_back(Colored(names[s] + std::to_string(k), config.partColors[s][k]));
    p.neutral = Colored("neutral", {0.8f, 0.8f, 0.85f, 1.0f});
    p.crown = Colored("crown", {1.0f, 0.85f, 0.2f, 1.0f});
    return p;
  }();
  return palette;
}
