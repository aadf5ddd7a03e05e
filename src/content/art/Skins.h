#pragma once
// The eight body skins, in carousel order: procedural fur patterns wrapped on the
// cat body's longitude/latitude coordinates (u 0.5 is the face, v 0 the crown).
#include <memory>
#include <string>
#include <vector>

class Material;
class Texture;

namespace art {

inline constexpr int kBodySkinCount = 8;

// The same eight shared materials on every call.
const std::vector<std::shared_ptr<Material>>& BodySkinMaterials();
// Display names in the same order ("Ginger", "Tuxedo", ...).
const std::vector<std::string>& BodySkinNames();

} // namespace art
