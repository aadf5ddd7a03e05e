#!/usr/bin/env bash
# The settings store's fault-injection loop at every injection point (CI runs a spread of
# them): each read, write, sync and lock of a run of the game's writes failed in turn.
#   scripts/store-faults.sh [release|asan]   (default: release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
"$root/scripts/build.sh" "$kind"
CATARENA_STORE_FAULTS=all "$root/build/$kind/tests/catarena_tests" \
  --gtest_filter='GameWrites.*:StoreFaults.*' --gtest_brief=1
