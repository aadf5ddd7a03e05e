#pragma once
// The island's outline per map shape: what a cat stands on (the floor's collision and
// its spawn and roaming points, MapShapes.h) and what the art draws (the platform
// meshes, content/art/Platforms.h) are one outline.
#include "arena/MapShapes.h"
#include "platform/maths.h"

#include <vector>

namespace maps {

// Points (x, z) at even spacing, counter-clockwise seen from above, radius about 1.
std::vector<Vec2> UnitOutline(MapShape shape);

} // namespace maps
