#pragma once
// The round pedestal a stage view stands its cat on: a soft cream disc with a gold
// lip, unit radius, its top at y = 0 (in the frame of a cat of radius 0.5).
#include <memory>

class Material;
class Mesh;

namespace art {

std::shared_ptr<Mesh> PedestalMesh();
std::shared_ptr<Material> PedestalMaterial();
// A soft round shadow of unit radius in the xz plane, darkest at its centre.
std::shared_ptr<Mesh> BlobShadowMesh();
std::shared_ptr<Material> BlobShadowMaterial();

} // namespace art
