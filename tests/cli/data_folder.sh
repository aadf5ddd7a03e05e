#!/usr/bin/env bash
# One game at a time on a data folder, and names that do not name a folder or a file:
# a second process on a folder in use is told so and stops; an empty --data-dir or
# --screenshot is refused; a settings file that links out of the folder is not used.
set -uo pipefail
bin=$1
tmp=$(mktemp -d)
first=""
cleanup() {
  [[ -n $first ]] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Names that name nothing: refused before anything is played or written.
out=$(timeout 60 "$bin" sim --persist --data-dir "" --matches 1 --seed 1 2>&1); rc=$?
[[ $rc -eq 2 ]] || fail "sim --persist --data-dir '' exited $rc: $out"
grep -q -- "--data-dir" <<<"$out" || fail "no word of the empty --data-dir: $out"
! grep -q "^match " <<<"$out" || fail "a match was played without a store: $out"
out=$(DISPLAY=:99 timeout 60 "$bin" --screenshot "" --frames 2 --data-dir "$tmp/shot" 2>&1); rc=$?
[[ $rc -eq 2 ]] || fail "--screenshot '' exited $rc: $out"
grep -q -- "--screenshot" <<<"$out" || fail "no word of the empty --screenshot: $out"
[[ ! -e "$tmp/shot" ]] || fail "--screenshot '' touched the data folder"

# A game playing on the folder: the first, a long persisted run.
mkdir -p "$tmp/data"
"$bin" sim --persist --data-dir "$tmp/data" --matches 1000000 --seed 1 --log-level off >/dev/null 2>&1 &
first=$!
for _ in $(seq 600); do
  [[ -s "$tmp/data/settings.db" ]] && break
  kill -0 "$first" 2>/dev/null || fail "the first run ended by itself"
  sleep 0.1
done
[[ -s "$tmp/data/settings.db" ]] || fail "the first run made no store in 60 s"

# A second persisted run, and a screenshot, on the same folder: told why, nothing played.
out=$(timeout 60 "$bin" sim --persist --data-dir "$tmp/data" --matches 1 --seed 2 2>&1); rc=$?
[[ $rc -eq 2 ]] || fail "a second sim --persist exited $rc: $out"
grep -q "already running" <<<"$out" || fail "the second run was not told the game is running: $out"
grep -qF "$tmp/data" <<<"$out" || fail "the message does not name the folder: $out"
! grep -q "^match " <<<"$out" || fail "the second run played: $out"
out=$(DISPLAY=:99 timeout 60 "$bin" --screenshot "$tmp/second.png" --frames 2 --data-dir "$tmp/data" 2>&1); rc=$?
[[ $rc -eq 1 ]] || fail "a screenshot on a folder in use exited $rc: $out"
grep -q "already running" <<<"$out" || fail "the screenshot was not told the game is running: $out"
[[ ! -e "$tmp/second.png" ]] || fail "a picture was taken on a folder in use"
# Runs that keep no store use no folder's store, and are not stopped.
"$bin" sim --frames 2 --seed 1 --data-dir "$tmp/data" --log-level off >/dev/null 2>&1 ||
  fail "a frames run on the folder was refused"

# Once the first is gone (killed: no clean exit), the folder is free again.
kill -9 "$first"
wait "$first" 2>/dev/null
first=""
"$bin" sim --persist --data-dir "$tmp/data" --matches 1 --seed 3 --log-level off >"$tmp/after" 2>&1 ||
  fail "the folder stayed locked after the first run was killed: $(cat "$tmp/after")"
grep -q "^match 0 " "$tmp/after" || fail "no match after the first run: $(cat "$tmp/after")"

# A settings file that is a link out of the data folder: the file it leads to is not
# touched, the link stays, and the log says why progress is not saved.
mkdir -p "$tmp/linked" "$tmp/elsewhere"
: >"$tmp/elsewhere/notes.db"
ln -s "$tmp/elsewhere/notes.db" "$tmp/linked/settings.db"
out=$(timeout 120 "$bin" sim --persist --data-dir "$tmp/linked" --matches 1 --seed 1 --log-level warn 2>&1); rc=$?
[[ $rc -eq 0 ]] || fail "a run with a linked settings file exited $rc: $out"
[[ ! -s "$tmp/elsewhere/notes.db" ]] || fail "the file the link leads to was written: $(stat -c %s "$tmp/elsewhere/notes.db") bytes"
[[ -z $(ls "$tmp/elsewhere" | grep -v '^notes.db$') ]] || fail "files appeared beside the link's target: $(ls "$tmp/elsewhere")"
[[ -L "$tmp/linked/settings.db" ]] || fail "the link was moved or replaced: $(ls -l "$tmp/linked")"
grep -q "link" <<<"$out" || fail "no word of the link: $out"
# A link that stays inside the folder is the folder's own file, and is used.
mkdir -p "$tmp/inside"
ln -s "real.db" "$tmp/inside/settings.db"
"$bin" sim --persist --data-dir "$tmp/inside" --matches 1 --seed 1 --log-level off >/dev/null 2>&1 ||
  fail "a run with a settings link inside the folder failed"
[[ -s "$tmp/inside/real.db" ]] || fail "the settings link inside the folder was not used: $(ls -l "$tmp/inside")"
echo ok
