#!/usr/bin/env bash
# Whole matches under the autopilot: a seed decides every line of stdout, however
# many worker processes play them (the timing line goes to stderr).
set -uo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { "$bin" sim --matches 8 --seed 7 --log-level warn "$@" 2>/dev/null; }

run --jobs 1 >"$tmp/a" || fail "first run exited non-zero"
run --jobs 1 >"$tmp/b" || fail "second run exited non-zero"
run --jobs 4 >"$tmp/c" || fail "run with four jobs exited non-zero"
cmp -s "$tmp/a" "$tmp/b" || { diff "$tmp/a" "$tmp/b"; fail "two runs with seed 7 differ"; }
cmp -s "$tmp/a" "$tmp/c" || { diff "$tmp/a" "$tmp/c"; fail "--jobs 1 and --jobs 4 differ"; }
[ "$(grep -c '^match ' "$tmp/a")" -eq 8 ] || fail "expected 8 match lines"
grep -q '^match 7 ' "$tmp/a" || fail "matches out of order or missing"
! grep -q ' timeout ' "$tmp/a" || fail "a match did not end"
grep -q '^summary: 8 matches, ' "$tmp/a" || fail "summary line"
echo ok
