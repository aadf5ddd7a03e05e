#!/usr/bin/env bash
# The command line as a user meets it: help, version, bad input, and a seeded run
# that repeats exactly.
set -uo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$bin" --help >"$tmp/help" 2>&1 || fail "--help exited non-zero"
grep -q "sim" "$tmp/help" || fail "--help does not mention sim"
"$bin" --version | grep -q "^catarena " || fail "--version"

# Bad input: one clear line, exit 2, and no stored data touched.
expect_usage_error() {
  local out rc
  # A hung match (a NaN frame time) must fail here, not stall the suite.
  out=$(timeout 60 "$bin" "$@" --data-dir "$tmp/untouched" 2>&1); rc=$?
  [[ $rc -eq 2 ]] || fail "'$*' exited $rc, expected 2"
  grep -q -- "--help" <<<"$out" || fail "'$*' gave no usage hint: $out"
  [[ ! -e "$tmp/untouched" ]] || fail "'$*' touched the data folder"
}
expect_usage_error --no-such-flag
expect_usage_error sim --fixed-dt 0
expect_usage_error sim --fixed-dt -0.5
expect_usage_error sim --frames abc
expect_usage_error sim --log-level loud
# Numbers that are not finite, or out of range, never reach a match.
for bad in nan -nan inf 1e39 0.00000001 2; do expect_usage_error sim --frames 2 --fixed-dt "$bad"; done
for bad in nan inf 1e300 0; do expect_usage_error sim --frames 2 --max-game-seconds "$bad"; done
# Seeds that do not fit 64 bits are refused, not clamped to the largest one.
for bad in -1 1e23 18446744073709551616 0x10 ""; do expect_usage_error sim --frames 2 --seed "$bad"; done
expect_usage_error --seed -1
# Combinations: refused before the data folder is made.
expect_usage_error sim --persist --jobs 2 --matches 3
expect_usage_error sim --persist --frames 10
echo '{}' >"$tmp/promo.json"
expect_usage_error sim --matches 1 --promo-config "$tmp/promo.json"
expect_usage_error --promo-config "$tmp/promo.json" sim --matches 1
expect_usage_error sim --persist --matches 1 --promo-config "$tmp/no-such-promo.json"

# The edges of the ranges are accepted.
"$bin" sim --frames 2 --seed 18446744073709551615 --fixed-dt 1 --log-level off >/dev/null 2>&1 ||
  fail "the largest seed or a one-second frame was refused"
"$bin" sim --frames 2 --seed 0 --fixed-dt 0.0001 --log-level off >/dev/null 2>&1 || fail "seed 0 was refused"

# A data folder that cannot be made is an error, not a crash.
touch "$tmp/file"
out=$("$bin" sim --frames 10 --data-dir "$tmp/file/sub" 2>&1); rc=$?
[[ $rc -ne 0 && $rc -lt 128 ]] || fail "unusable data folder exited $rc"
grep -q "data folder" <<<"$out" || fail "unusable data folder message: $out"

# Same seed, same frame time: identical output.
a=$("$bin" sim --frames 600 --seed 1 --data-dir "$tmp/a" 2>/dev/null) || fail "sim run a"
b=$("$bin" sim --frames 600 --seed 1 --data-dir "$tmp/b" 2>/dev/null) || fail "sim run b"
[[ -n "$a" && "$a" == "$b" ]] || fail "seeded runs differ:\n$a\n---\n$b"
echo "ok"
