#pragma once
// Skin parts worn on the cat, three items per slot (0 hat, 1 scarf, 2 nose), in
// the cat's own frame (see CatModel.h). Each item's material carries its mesh, so
// setting a part object's material (all the shop and the lobby do) also changes
// the part's shape.
#include <memory>
#include <string>
#include <vector>

class Material;
class Mesh;

namespace art {

inline constexpr int kAccessorySlots = 3;
inline constexpr int kItemsPerSlot = 3;

// Null for a slot or item out of range.
std::shared_ptr<Mesh> AccessoryMesh(int slot, int item);
std::shared_ptr<Material> AccessoryMaterial(int slot, int item);
// listMat for the skin parts: per slot, its three item materials.
std::vector<std::vector<std::shared_ptr<Material>>> AccessoryMaterialLists();
// Shop icon sprite of an item: "item_<slot>_<item>", e.g. "item_0_2".
std::string AccessoryIconName(int slot, int item);

} // namespace art
