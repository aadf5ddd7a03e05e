/*
 * Gathers the shared materials and meshes into lists by asking each art module in turn; the
 * pointers are shared, nothing is copied. The materials of LobbyArt and LaterArt together are
 * those of SharedArt, so a new kind of art has to be added to SharedArt and to one of the two
 * parts.
 */
#include "content/art/ArtCatalog.h"

#include "content/art/Accessories.h"
#include "content/art/CatModel.h"
#include "content/art/Crown.h"
#include "content/art/Platforms.h"
#include "content/art/Skins.h"

namespace art {

ArtCatalog SharedArt() {
  ArtCatalog c;
  for (const auto& m : BodySkinMaterials()) c.materials.push_back(m);
  for (const auto& m : FloorMaterials()) c.materials.push_back(m);
  for (const auto& slot : AccessoryMaterialLists())
    for (const auto& m : slot) c.materials.push_back(m);
  c.materials.push_back(CrownMaterial());
  c.materials.push_back(CatFaceMaterial());
  c.meshes = {CatBodyMesh(), CatFaceMesh(), CrownMesh()};
  return c;
}

ArtCatalog LobbyArt() {
  ArtCatalog c;
  for (const auto& m : BodySkinMaterials()) c.materials.push_back(m);
  c.materials.push_back(CrownMaterial());
  c.materials.push_back(CatFaceMaterial());
  c.meshes = {CatBodyMesh(), CatFaceMesh(), CrownMesh()};
  return c;
}

// The mesh list stays empty here; skin parts bring their meshes through their materials.
ArtCatalog LaterArt() {
  ArtCatalog c;
  for (const auto& m : FloorMaterials()) c.materials.push_back(m);
  for (const auto& slot : AccessoryMaterialLists())
    for (const auto& m : slot) c.materials.push_back(m);
  return c;
}

} // namespace art
