#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the Release
# build first, then the unit and scene tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Set CATARENA_SKIP_ASAN=1 to run only the first pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CATARENA_JOBS:-$(nproc)}
"$root/scripts/install-deps.sh"

echo "== release build"
"$root/scripts/build.sh" release
(cd "$root/build/release" && ctest --output-on-failure -j "$jobs" --timeout 900)

if [[ "${CATARENA_SKIP_ASAN:-0}" != "1" ]]; then
  echo "== address + undefined sanitizer build"
  "$root/scripts/build.sh" asan
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$root/build/asan" && ctest --output-on-failure -j "$jobs" --timeout 1800 -LE 'render|bench')
fi
