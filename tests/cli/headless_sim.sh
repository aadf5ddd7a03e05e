#!/usr/bin/env bash
# catarena-sim, built on the engine and the game with no desktop backend, links no
# SDL, GL or FFmpeg and plays exactly what `catarena sim` plays.
set -uo pipefail
bin=$1
headless="$(dirname "$bin")/catarena-sim"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$headless" ] || fail "no $headless"
ldd "$headless" >"$tmp/libs" || fail "ldd"
if grep -iE 'libSDL|libGL|libEGL|libepoxy|libav|libsw' "$tmp/libs"; then fail "desktop libraries linked"; fi

"$bin" sim --frames 3000 --seed 1 >"$tmp/a" 2>/dev/null || fail "catarena sim exited non-zero"
"$headless" --frames 3000 --seed 1 >"$tmp/b" 2>/dev/null || fail "catarena-sim exited non-zero"
cmp -s "$tmp/a" "$tmp/b" || { diff "$tmp/a" "$tmp/b"; fail "the frames runs differ"; }

"$bin" sim --matches 2 --seed 5 >"$tmp/c" 2>/dev/null || fail "catarena sim --matches exited non-zero"
"$headless" --matches 2 --seed 5 >"$tmp/d" 2>/dev/null || fail "catarena-sim --matches exited non-zero"
cmp -s "$tmp/c" "$tmp/d" || { diff "$tmp/c" "$tmp/d"; fail "the matches differ"; }
echo ok
