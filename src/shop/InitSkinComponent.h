#pragma once
// The looks of the skin items: per slot (hat, scarf, nose) one material per item.
#include "platform/render.h"
#include "platform/scene.h"

#include <memory>
#include <vector>

using MaterialList = std::vector<std::shared_ptr<Material>>;

class InitSkinComponent : public Behaviour {
public:
  MaterialList HatMat;
  MaterialList ScrafMat;
  MaterialList NoseMat;
  // listMat[slot][item number]; filled by InitListMaterial.
  std::vector<MaterialList> listMat;

  void InitListMaterial();
  // The material of an item, or null (logged) when the slot or item has none.
  std::shared_ptr<Material> MaterialAt(int slot, int item) const;
};
