#pragma once
// Arena platforms: a floating island per map shape with its top at y = 0, radius
// 1 in x and z (scale the object to the arena's size; the arena shrinks it by
// scale), a rounded rim and a rocky underside. Floor materials put a surface
// pattern on the top and earth or stone on the rim and the underside.
#include <memory>
#include <vector>

class Material;
class Mesh;

namespace art {

// In the order of MapShape (arena/MapShapes.h), whose outlines the islands take.
enum class PlatformShape { Disc = 0, RoundedSquare = 1, Hexagon = 2, Cross = 3 };
inline constexpr int kPlatformShapeCount = 4;

std::shared_ptr<Mesh> PlatformMesh(PlatformShape shape);
// Grass, tiles, planks, candy.
const std::vector<std::shared_ptr<Material>>& FloorMaterials();

} // namespace art
