#pragma once
// Where the game's built assets (the flag images) live, found at run time so the same
// binary works from its build tree and from an install prefix.
#include <filesystem>

namespace assets {

// The first existing folder of:
//   1. $CATARENA_ASSET_DIR, when set and not empty (tests, odd layouts);
//   2. <folder of the executable>/../share/catarena (an installed game, any prefix);
//   3. <build tree>/assets, the build tree being the nearest folder at or above the
//      executable's that holds CMakeCache.txt (the game and the tests run from there).
// Empty when none exists. Looked up once and kept.
const std::filesystem::path& Dir();

// The same lookup from explicit inputs (no caching), for the tests.
std::filesystem::path Find(const char* envOverride, const std::filesystem::path& executable);

} // namespace assets
