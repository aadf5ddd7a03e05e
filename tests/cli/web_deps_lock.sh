#!/usr/bin/env bash
# Two builds of the wasm libraries on one cache folder take turns: while one holds the
# folder, scripts/web-deps.sh says it waits, builds nothing, and goes on when the other
# has finished. Played on a scratch cache whose libraries are all built already (their
# stamps), with a stand-in emcc that only tells its version, so nothing is compiled.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
holder=""
runner=""
trap '[[ -n $holder ]] && kill "$holder" 2>/dev/null; [[ -n $runner ]] && kill "$runner" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v flock >/dev/null 2>&1 || fail "flock missing (util-linux)"

within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

mkdir -p "$tmp/bin"
printf '#!/bin/sh\necho "emcc (Emscripten gcc/clang-like replacement) 3.1.6 ()"\n' >"$tmp/bin/emcc"
chmod +x "$tmp/bin/emcc"
cache="$tmp/cache"
prefix="$cache/emscripten-3.1.6"
mkdir -p "$prefix"
# Every library of the script's list, stamped as built.
sed -n '/^LIBS=(/,/^)/p' "$src/scripts/web-deps.sh" | grep -o '^ *[a-z0-9]*:[^ ]*' | while IFS=: read -r name _ version recipe; do
  touch "$prefix/.built-${name// /}-$version${recipe:+-r$recipe}"
done
[[ $(find "$prefix" -name '.built-*' | wc -l) -ge 5 ]] || fail "no library list read from web-deps.sh"
deps() { PATH="$tmp/bin:$PATH" CATARENA_WEB_DEPS="$cache" bash "$src/scripts/web-deps.sh"; }

# Alone: straight through, the prefix printed last, no word of waiting.
out=$(deps 2>"$tmp/alone.err") || fail "web-deps.sh on a built cache failed: $(cat "$tmp/alone.err")"
[[ $(tail -n1 <<<"$out") == "$prefix" ]] || fail "printed '$out', not the prefix $prefix"
! grep -q "waiting" "$tmp/alone.err" || fail "waited with no other build: $(cat "$tmp/alone.err")"
! grep -q "building" "$tmp/alone.err" || fail "built on a built cache: $(cat "$tmp/alone.err")"

# Another build holds the folder: this one waits, says so, and finishes after it.
bash -c 'exec 8>"$1" && flock 8 && exec sleep 300' holder "$cache/.lock" &
holder=$!
within 10 bash -c "! flock -n '$cache/.lock' true" || fail "the stand-in build did not take the lock"
deps >"$tmp/second.out" 2>"$tmp/second.err" &
runner=$!
within 30 grep -q "waiting" "$tmp/second.err" || fail "no word of waiting: $(cat "$tmp/second.err")"
kill -0 "$runner" 2>/dev/null || fail "went on while the other build held the folder: $(cat "$tmp/second.err")"
[[ ! -s "$tmp/second.out" ]] || fail "printed the prefix while the other build held the folder"
kill "$holder"
wait "$holder" 2>/dev/null
holder=""
within 30 bash -c "! kill -0 $runner 2>/dev/null" || fail "still waiting after the other build finished"
wait "$runner" || fail "web-deps.sh failed after waiting: $(cat "$tmp/second.err")"
runner=""
[[ $(tail -n1 "$tmp/second.out") == "$prefix" ]] || fail "printed '$(cat "$tmp/second.out")' after waiting"
grep -q "has finished" "$tmp/second.err" || fail "no word of going on: $(cat "$tmp/second.err")"
echo ok
