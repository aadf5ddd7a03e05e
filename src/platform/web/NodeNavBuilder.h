#pragma once
// Navigation meshes for the node simulator, built beside the main thread: wasm here has
// no threads of its own, so a second instance of this same program runs in one of
// node's worker threads (node_nav_builder_pre.js), takes the geometry snapshots, runs
// Recast on them and hands back Detour's tile data. The engine swaps each mesh in on
// its usual frame, so a seeded run plays the same frames as with in-place builds.

#include "platform/navmesh_build.h"

#include <memory>

namespace web {

// Starts the builder thread, once per process; false (and engines keep building in
// place) outside node, without worker threads, or with CATARENA_NAV_IN_PLACE=1 in the
// environment.
bool StartNodeNavBuilder();
// A build service on that thread, one per engine (platform.h); only after a start
// that succeeded.
std::unique_ptr<NavBuildService> NodeNavBuilderService();

} // namespace web
