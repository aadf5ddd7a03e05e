#pragma once
// Engine-internal (navmesh.cpp): when a refresh may answer from meshes already made,
// and the settings that make them (see the top of navmesh.h).
#include "platform/navmesh.h"

#include <vector>

namespace navscale {

// Whether `verts` are `reference` (x, y, z triples, vertex for vertex) scaled by one
// factor across x and z about some point, heights unchanged; `at` then places the
// reference's meshes onto them.
bool ScaledCopy(const std::vector<float>& reference, const std::vector<float>& verts, NavPlacement& at);

// The walkable area's erosion by the agent's radius, in cells, as Recast rounds it.
int ErosionCells(const NavBuildSettings& s);

// The erosion in cells of the reference's mesh that, scaled by `scale`, comes nearest
// the erosion of a fresh build; -1 when no level fits (too small or too big a scale).
int LevelFor(const NavBuildSettings& s, float scale);

// Settings that build the reference geometry eroded by `level` cells, with areas and
// slopes as they are at that level's scale.
NavBuildSettings LevelSettings(const NavBuildSettings& s, int level);

} // namespace navscale
