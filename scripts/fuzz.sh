#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build/fuzz, and runs each for a while on its
# committed seeds plus what earlier runs here found (build/fuzz/corpus).
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Targets: skin promo store_ops store_file video. A crash or a broken promise stops
# that target and leaves the input in build/fuzz/artifacts/; the script then fails.
# CATARENA_FUZZ_DIR moves build/fuzz elsewhere.
# Make it a regression case: copy the input into fuzz/corpus/<target>/ and fix the bug.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(skin promo store_ops store_file video)
jobs=${CATARENA_JOBS:-$(nproc)}
out=${CATARENA_FUZZ_DIR:-$root/build/fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
# Only the targets are built (fuzz/CMakeLists.txt): not the game, not its tests.
CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCATARENA_FUZZ=ON -DCATARENA_TESTS=OFF -DCATARENA_BENCH=OFF >/dev/null
cmake --build "$out" --target "${targets[@]/#/fuzz_}" -j "$jobs"

mkdir -p "$out/artifacts" "$out/seeds"
# Seeds of the video reader are made here: two tiny clips and a cut one. Committed
# video inputs are only the regression cases of crashes found.
if [[ " ${targets[*]} " == *" video "* ]]; then
  vseeds="$out/seeds/video"
  if [[ ! -s "$vseeds/bars.mp4" ]]; then
    mkdir -p "$vseeds"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x24:rate=10:duration=0.5 \
      -c:v mpeg4 -pix_fmt yuv420p "$vseeds/bars.mp4"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=16x16:rate=5:duration=0.4 \
      -f lavfi -i sine=frequency=440:duration=0.4 -c:v mjpeg -c:a aac -shortest "$vseeds/tone.mov"
    head -c 1500 "$vseeds/bars.mp4" >"$vseeds/cut.mp4"
  fi
fi

# The targets' scratch files, in memory where the machine has /dev/shm.
CATARENA_FUZZ_SCRATCH=$(mktemp -d /dev/shm/catarena-fuzz.XXXXXX 2>/dev/null || mktemp -d)
export CATARENA_FUZZ_SCRATCH
trap 'rm -rf "$CATARENA_FUZZ_SCRATCH"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run() {
  local t=$1 corpus="$out/corpus/$1" seeds=()
  for d in "$root/fuzz/corpus/$1" "$out/seeds/$1"; do [[ -d $d ]] && seeds+=("$d"); done
  mkdir -p "$corpus"
  if "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" "$corpus" "${seeds[@]}" >"$out/$t.log" 2>&1; then
    echo "fuzz $t: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$out/$t.log" | grep -Eo '[0-9]+$') runs," \
      "$(find "$corpus" -type f | wc -l) inputs in the corpus, no failure"
  else
    echo "fuzz $t: FAILED (log $out/$t.log)"
    grep -E 'ERROR|fuzz: |SUMMARY|Test unit written' "$out/$t.log" | head -8
    return 1
  fi
}
export -f run
export out root seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
