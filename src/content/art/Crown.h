#pragma once
// The winner's crown, worn above the cat's head (the player's win decoration):
// a gold band with five points, pearl tips and gems, base at y = 0, about 0.5
// across. Place it at y ~ 0.45 on the cat.
#include <memory>

class GameObject;
class Material;
class Mesh;

namespace art {

std::shared_ptr<Mesh> CrownMesh();
std::shared_ptr<Material> CrownMaterial();
// Adds "Crown" with its renderer under `parent` (hidden by the caller as needed).
GameObject* BuildCrown(GameObject* parent);

} // namespace art
