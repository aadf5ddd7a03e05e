#!/usr/bin/env bash
# Builds catarena's Debian package with CPack (cmake/Install.cmake says what goes in;
# dpkg-shlibdeps works out the library dependencies) and prints the .deb's path.
# Usage: scripts/package.sh [BUILD_DIR [OUT_DIR]]
#   no BUILD_DIR: installs what is missing and builds Release into build/release first;
#   a BUILD_DIR given: packages that build as it stands (it must be built already).
#   OUT_DIR defaults to BUILD_DIR/packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if (($# == 0)); then
  "$root/scripts/install-deps.sh"
  "$root/scripts/build.sh" release
  build="$root/build/release"
else
  build=$(cd "$1" && pwd)
fi
out=${2:-$build/packages}
[[ -f "$build/CPackConfig.cmake" ]] || { echo "package.sh: $build is no configured build" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
log="$out/cpack.log"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$log" 2>&1; then
  cat "$log" >&2
  echo "package.sh: cpack failed" >&2
  exit 1
fi
# The path of the package made, from cpack's own report.
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log"
