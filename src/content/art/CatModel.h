#pragma once
// The cat: a round, chubby ball of a cat that fills a combatant's sphere (radius
// 0.5 about the object's origin, facing +z). The body mesh (ball, ears, tail,
// paws) carries longitude/latitude texture coordinates so a skin texture wraps it;
// the face (eyes, nose, mouth, cheeks, inner ears) is a second mesh with its own
// colours that every skin shares.
#include <memory>

class GameObject;
class Material;
class Mesh;
class MeshRenderer;

namespace art {

std::shared_ptr<Mesh> CatBodyMesh();
std::shared_ptr<Mesh> CatFaceMesh();
std::shared_ptr<Material> CatFaceMaterial();

// Adds "Body" (the renderer whose material is the skin) and "Face" under
// `parent` and returns the body's renderer.
MeshRenderer* BuildCatModel(GameObject* parent, const std::shared_ptr<Material>& body);

// Where accessories sit on the cat, in the cat's own frame: the top of the
// head, the neck ring and the nose tip.
inline constexpr float kHatHeight = 0.40f;
inline constexpr float kScarfHeight = -0.22f;
inline constexpr float kNoseForward = 0.47f;

} // namespace art
