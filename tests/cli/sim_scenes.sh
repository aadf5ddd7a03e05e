#!/usr/bin/env bash
# A frames run of the real scenes: the demo fight behind the lobby, the start
# button, the guide, and a match; two runs with one seed print the same lines.
set -uo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$bin" sim --frames 3000 --seed 1 >"$tmp/a" 2>/dev/null || fail "first run exited non-zero"
"$bin" sim --frames 3000 --seed 1 >"$tmp/b" 2>/dev/null || fail "second run exited non-zero"
cmp -s "$tmp/a" "$tmp/b" || { diff "$tmp/a" "$tmp/b"; fail "two runs with seed 1 differ"; }
grep -q "^frame 2 state lobby .*bots-lent 12 " "$tmp/a" || fail "no demo fight of 12 bots in the lobby"
grep -q "^frame 600 state guide " "$tmp/a" || fail "the start button did not show the guide"
grep -q "^frame 900 state playing .*bots-lent 12 " "$tmp/a" || fail "no match running after the guide"
grep -q "^frames 3000 seed 1 .* scenes 2 " "$tmp/a" || fail "summary line"
echo ok
