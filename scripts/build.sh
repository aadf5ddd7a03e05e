#!/usr/bin/env bash
# Configures and builds catarena into build/<kind>. Usage: scripts/build.sh [release|asan|web]
# `web` builds the browser page into build/web/site (only what the page loads, with its
# compressed copies) and the node simulator build/web/catarena-sim.js, with Debian's
# emscripten and the wasm libraries of scripts/web-deps.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
jobs=${CATARENA_JOBS:-$(nproc)}
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  # -O1 and line tables only: what the sanitizers' reports need, built in about half
  # the time of -O2 -g.
  asan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCATARENA_SANITIZE=ON -DCATARENA_BENCH=OFF) ;;
  web) ;;
  *) echo "build.sh: unknown build kind '$kind' (release, asan or web)" >&2; exit 2 ;;
esac
if [[ "$kind" == "web" ]]; then
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs} # Debian's emscripten finds acorn there
  prefix=$("$root/scripts/web-deps.sh" | tail -n1)
  flags=(-DCMAKE_BUILD_TYPE=Release -DCATARENA_WEB_PREFIX="$prefix")
  [[ "${CI:-}" == "true" || "${CATARENA_WERROR:-}" == "1" ]] && flags+=(-DCATARENA_WERROR=ON)
  emcmake cmake -S "$root" -B "$root/build/web" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$root/build/web" -j "$jobs"
  exit 0
fi
[[ "${CI:-}" == "true" || "${CATARENA_WERROR:-}" == "1" ]] && flags+=(-DCATARENA_WERROR=ON)
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$root/build/$kind" -j "$jobs"
