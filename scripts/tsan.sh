#!/usr/bin/env bash
# ThreadSanitizer run of the code with threads of its own: the navmesh background
# refresh, the video decoder and its sound. Builds only their small test program
# (cmake/TsanTests.cmake) into build/tsan, then runs their tests.
#   scripts/tsan.sh [gtest filter]   (default: NavMesh.*:Video* - the video and video sound tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CATARENA_JOBS:-$(nproc)}
out=${CATARENA_TSAN_DIR:-$root/build/tsan}
filter=${1:-NavMesh.*:Video*}
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATARENA_TSAN=ON -DCATARENA_BENCH=OFF)
[[ "${CI:-}" == "true" || "${CATARENA_WERROR:-}" == "1" ]] && flags+=(-DCATARENA_WERROR=ON)
cmake -S "$root" -B "$out" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$out" --target catarena_tsan_tests -j "$jobs"
# FFmpeg's frame threads count buffer references with atomics in its own, not
# instrumented, libraries: TSan cannot see that ordering and reports the frees.
cat >"$out/tsan.supp" <<'SUPP'
race:libavutil.so
race:libavcodec.so
SUPP
# A race is a failure, not a note in the log.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$out/tsan.supp}
"$out/catarena_tsan_tests" --gtest_filter="$filter" --gtest_brief=1
