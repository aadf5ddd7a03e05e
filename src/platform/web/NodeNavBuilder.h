#pragma once
// Navigation meshes for the node simulator, built beside the main thread: wasm here has
// no threads of its own, so a second instance of this same program runs in one of
// node's worker threads (node_nav_builder_pre.js), takes the geometry snapshots, runs
// Recast on them and hands back Detour's tile data. The engine swaps each mesh in on
// its usual frame, so a seeded run plays the same frames as with in-place builds.

namespace web {

// Starts the builder thread and installs it as the engine's build service; false (and
// the engine keeps building in place) outside node, without worker threads, or with
// CATARENA_NAV_IN_PLACE=1 in the environment.
bool StartNodeNavBuilder();

} // namespace web
