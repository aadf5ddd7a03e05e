#pragma once
// Plain generated meshes for placeholder geometry (the art pass replaces the look).
#include <memory>

class Mesh;

namespace meshes {
// A unit cube centred on the origin (extent 1 on each axis). Shared.
const std::shared_ptr<Mesh>& Cube();
// A sphere of radius 0.5 centred on the origin. Shared.
const std::shared_ptr<Mesh>& Sphere();
} // namespace meshes
