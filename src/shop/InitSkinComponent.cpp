/*
 * Gathers the material lists into one table and looks materials up in it by slot and item.
 */
#include "shop/InitSkinComponent.h"

#include "platform/log.h"

void InitSkinComponent::InitListMaterial() {
  // The push order sets the slot numbers, and a second call would append the lists again.
  listMat.push_back(HatMat);
  listMat.push_back(ScrafMat);
  listMat.push_back(NoseMat);
}

std::shared_ptr<Material> InitSkinComponent::MaterialAt(int slot, int item) const {
  if (slot < 0 || slot >= static_cast<int>(listMat.size()) || item < 0 ||
      item >= static_cast<int>(listMat[static_cast<size_t>(slot)].size())) {
    spdlog::warn("skin: no material for slot {} item {}", slot, item);
    return nullptr;
  }
  return listMat[static_cast<size_t>(slot)][static_cast<size_t>(item)];
}
