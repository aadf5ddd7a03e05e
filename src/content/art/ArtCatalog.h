#pragma once
// Every piece of shared art the game scene can show: the body skins, floors,
// skin parts, the crown and the cat's own meshes. The window sends all of it to
// the GPU once at start, so no match or replay pays for art it has not shown yet.
#include <memory>
#include <vector>

class Material;
class Mesh;

namespace art {

struct ArtCatalog {
  std::vector<std::shared_ptr<Material>> materials; // with their textures and meshes
  std::vector<std::shared_ptr<Mesh>> meshes;        // drawn with any material
};

ArtCatalog SharedArt();

// The same art in two parts, for a start that must be short (the page's): what the
// lobby's cats wear from its first frame (body skins, the crown, the cat's face and
// meshes), and the rest (floors, skin parts), which a lobby shows one of at a time and
// the start can leave for later.
ArtCatalog LobbyArt();
ArtCatalog LaterArt();

} // namespace art
