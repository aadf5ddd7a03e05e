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
  out=$("$bin" "$@" --data-dir "$tmp/untouched" 2>&1); rc=$?
  [[ $rc -eq 2 ]] || fail "'$*' exited $rc, expected 2"
  grep -q -- "--help" <<<"$out" || fail "'$*' gave no usage hint: $out"
  [[ ! -e "$tmp/untouched" ]] || fail "'$*' touched the data folder"
}
expect_usage_error --no-such-flag
expect_usage_error sim --fixed-dt 0
expect_usage_error sim --fixed-dt -0.5
expect_usage_error sim --frames abc
expect_usage_error sim --log-level loud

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
