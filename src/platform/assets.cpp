#include "platform/assets.h"

#include "platform/log.h"

#include <cstdlib>
#include <system_error>

namespace assets {
namespace {

bool IsFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

// How many folders up from the executable's a build tree's root is looked for: the
// game sits at the root today, the tests one folder down; a target in a nested
// source folder (src/app) would sit two down.
constexpr int kBuildTreeDepth = 4;

} // namespace

std::filesystem::path Find(const char* envOverride, const std::filesystem::path& executable) {
  if (envOverride && *envOverride) {
    if (IsFolder(envOverride)) return envOverride;
    spdlog::warn("assets: CATARENA_ASSET_DIR '{}' is no folder", envOverride);
  }
  if (executable.empty()) return {};
  const std::filesystem::path bin = executable.parent_path();
  if (auto installed = (bin / ".." / "share" / "catarena").lexically_normal(); IsFolder(installed))
    return installed;
  std::filesystem::path dir = bin;
  for (int up = 0; up < kBuildTreeDepth && !dir.empty(); ++up, dir = dir.parent_path()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(dir / "CMakeCache.txt", ec))
      return IsFolder(dir / "assets") ? dir / "assets" : std::filesystem::path{};
    if (dir == dir.root_path()) break;
  }
  return {};
}

const std::filesystem::path& Dir() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path found = Find(std::getenv("CATARENA_ASSET_DIR"), ec ? std::filesystem::path{} : exe);
    if (found.empty())
      spdlog::warn("assets: no asset folder found for '{}'", exe.string());
    else
      spdlog::debug("assets: {}", found.string());
    return found;
  }();
  return dir;
}

} // namespace assets
