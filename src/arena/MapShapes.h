#pragma once
// The arena's map shapes as plain geometry: the floor outline, its spawn and roaming
// points, and the floor slab as a collision solid and a render mesh.
//
// Units: the floor is modelled small, about 0.2 across, because the map object
// carries it at scale 10 and the floor itself sits at the fight's random scale 8..10,
// so at the start of a fight the platform is 16 to 20 units across. The top of the
// floor is at y = 0.
#include "platform/maths.h"

#include <memory>
#include <vector>

class Mesh;
class PrismShape;

enum class MapShape { Disc, RoundedSquare, Hexagon, Cross };

namespace maps {

inline constexpr int kShapeCount = 4;
inline constexpr float kFloorRadius = 0.1f;    // half the floor's width in its own units
inline constexpr float kFloorThickness = 0.6f; // in world units (the floor's y scale is 1)

MapShape ShapeAt(int index);

// Counter-clockwise outline in the floor's own (x, z) units.
std::vector<Vec2> Outline(MapShape shape);
bool Contains(MapShape shape, Vec2 p);
// Where bots start (at least 14) and where they roam to (at least 12), inside the
// floor with a margin, in the floor's own units.
std::vector<Vec2> SpawnPoints(MapShape shape);
std::vector<Vec2> RoamPoints(MapShape shape);

// The floor slab as a solid: the outline, top at y = 0, `kFloorThickness` deep.
std::shared_ptr<const PrismShape> FloorSolid(MapShape shape);
// The same slab for drawing, with a lighter rim band along the top edge.
std::shared_ptr<Mesh> FloorMesh(MapShape shape);

} // namespace maps
