#pragma once
// Marks drawn on and around a cat: the soft ring on the floor under the player's
// cat (so it stands out among bots in the same body skin), unlit and see-through in
// the cat's own frame (a cat of radius 0.5 centred on its origin), and the dash a cat
// shows while its skill runs.
#include <memory>

class GameObject;
class Material;
class Mesh;

namespace art {

std::shared_ptr<Mesh> FloorRingMesh();
std::shared_ptr<Material> FloorRingMaterial();

// "PlayerRing": the floor ring, just above the floor under the cat, drawn over every
// other cat; the opaque renderers already under `cat` (its body, its accessories) still
// hide it, so build it after them.
GameObject* BuildFloorRing(GameObject* cat);
// "SkillGlow" (its SkillGlow shows it while the cat's skill runs): a ribbon behind
// the running cat (a Trail on the holder); its child 0 is the glow, a beating halo
// behind the body and sparks streaming back from it.
GameObject* BuildSkillGlow(GameObject* cat);

} // namespace art
