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

// Levels are scales of the reference, a step of 10 % apart: level k is kLevelStep^k.
inline constexpr float kLevelStep = 0.9f;
float LevelScale(int level);

// The level nearest `scale` (relative to the reference), or -1 when none is kept (a
// scale above the reference's, or below the smallest level).
int LevelFor(float scale);

// Settings that build the reference geometry as a fresh build would build it at the
// level's scale: cells, agent and areas grown by 1 / scale across x/z.
NavBuildSettings LevelSettings(const NavBuildSettings& s, int level);

} // namespace navscale
