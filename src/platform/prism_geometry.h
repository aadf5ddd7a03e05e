#pragma once
// Plane geometry of a prism's outline (engine-internal: physics and navigation): the
// questions a sphere's contact and a ray ask, on a polygon given as corners.
#include "platform/maths.h"

#include <cstddef>

namespace prism {

// Even-odd point in polygon: either winding, any simple polygon.
bool Inside(const Vec2* corners, size_t n, Vec2 p);

// Distance from p to the polygon's boundary; `closest` is the nearest boundary point
// and `outward` the outward unit normal of its edge (`ccw`: the corners run
// counter-clockwise in (x, z), as PrismShape's do; false for a mirrored copy).
float Boundary(const Vec2* corners, size_t n, bool ccw, Vec2 p, Vec2& closest, Vec2& outward);

// First point where the ray o + t d (t in [0, maxT]) runs into the solid between
// `bottom` and `top` over the polygon through a face from its outside, as a ray meets
// front faces only: one starting inside passes out (and may enter again further on).
// `normal` is the face's outward normal there.
bool RayEnter(const Vec2* corners, size_t n, bool ccw, float bottom, float top, const Vec3& o, const Vec3& d,
              float maxT, float& t, Vec3& normal);

} // namespace prism
