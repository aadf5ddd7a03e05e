#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the Release
# build first, then the unit and scene tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short while (clang's
# libFuzzer) and the threaded code's tests under ThreadSanitizer. CATARENA_SKIP_ASAN=1,
# CATARENA_SKIP_FUZZ=1 and CATARENA_SKIP_TSAN=1 skip those passes;
# CATARENA_FUZZ_SECONDS sets the time per fuzz target (default 20). After the desktop
# passes, the browser build and its tests in headless Chromium (tests/web/run.mjs) and
# the node simulator's (tests/web/sim.mjs);
# CATARENA_SKIP_WEB=1 skips them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CATARENA_JOBS:-$(nproc)}
# Each pass's heading says how far into the run it starts, for the CI's time budget.
section() { echo "== $1 (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }
trap 'echo "== finished in $((SECONDS / 60)) min $((SECONDS % 60)) s"' EXIT
"$root/scripts/install-deps.sh"

section "release build"
"$root/scripts/build.sh" release
(cd "$root/build/release" && ctest --output-on-failure -j "$jobs" --timeout 900)

if [[ "${CATARENA_SKIP_ASAN:-0}" != "1" ]]; then
  section "address + undefined sanitizer build"
  "$root/scripts/build.sh" asan
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The window tests (Mesa's software GL leaks by design; every suite that opens a
  # window is named Render*, or is listed here) and the kill-timing test run in the
  # release pass only.
  (cd "$root/build/asan" && ctest --output-on-failure -j "$jobs" --timeout 1800 -LE 'render|bench' \
    -E '^(Render[A-Za-z]*|GpuReuse|WindowGeometryOnScreen|CrashSafety)\.')
fi

if [[ "${CATARENA_SKIP_FUZZ:-0}" != "1" ]]; then
  section "fuzzing, ${CATARENA_FUZZ_SECONDS:-20} s a target"
  "$root/scripts/fuzz.sh" "${CATARENA_FUZZ_SECONDS:-20}"
fi

if [[ "${CATARENA_SKIP_TSAN:-0}" != "1" ]]; then
  section "thread sanitizer"
  "$root/scripts/tsan.sh"
fi

if [[ "${CATARENA_SKIP_WEB:-0}" != "1" ]]; then
  section "browser build and tests"
  "$root/scripts/install-deps.sh" web
  "$root/scripts/build.sh" web
  node "$root/tests/web/run.mjs" --build "$root/build/web"
  node "$root/tests/web/sim.mjs" --build "$root/build/web"
fi
