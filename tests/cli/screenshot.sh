#!/usr/bin/env bash
# --screenshot as a user meets it: a picture that was not written whole is an error
# and leaves no file behind, a missing window says so, and the data folder follows
# the XDG rules. Needs xvfb-run for the parts that open a window.
set -uo pipefail
bin=$(readlink -f "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export SDL_AUDIODRIVER=dummy

# No window to be had: nothing is played, and the message says no screenshot came.
out=$(SDL_VIDEODRIVER=no-such-driver DISPLAY=:0 timeout 60 "$bin" --screenshot "$tmp/none.png" --frames 2 \
  --data-dir "$tmp/d0" 2>&1); rc=$?
[[ $rc -eq 1 ]] || fail "a screenshot without a window exited $rc: $out"
grep -q "no screenshot" <<<"$out" || fail "no word that no screenshot was taken: $out"
! grep -q "headless demo" <<<"$out" || fail "it claims to play a demo match: $out"
[[ ! -e "$tmp/none.png" ]] || fail "a picture appeared without a window"
# Without --screenshot the game does play the headless match it announces.
out=$(SDL_VIDEODRIVER=no-such-driver DISPLAY=:0 timeout 120 "$bin" --seed 1 --log-level off 2>&1); rc=$?
[[ $rc -eq 0 ]] || fail "the headless fallback exited $rc: $out"
grep -q "headless demo match" <<<"$out" && grep -q "^match 0 " <<<"$out" || fail "no demo match was played: $out"

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "ok (the window parts skipped: no xvfb-run)"
  exit 0
fi
shot() { timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' "$@"; }

# A device is never written over and never reported as written.
out=$(shot "$bin" --screenshot /dev/full --frames 2 --data-dir "$tmp/d1" --log-level warn 2>&1); rc=$?
[[ $rc -ne 0 && $rc -lt 128 ]] || fail "--screenshot /dev/full exited $rc: $out"
! grep -q "wrote" <<<"$out" || fail "--screenshot /dev/full reported a picture: $out"
[[ -c /dev/full ]] || fail "/dev/full is no longer a device"

# A full disk (a file size limit; the signal ignored, so writes fail with EFBIG): an
# error, and no cut picture left behind, neither under its name nor as a temporary.
out=$(shot bash -c 'trap "" XFSZ; ulimit -f 64; exec "$@"' limited "$bin" --screenshot "$tmp/cut.png" \
  --frames 2 --data-dir "$tmp/d2" --log-level warn 2>&1); rc=$?
[[ $rc -ne 0 && $rc -lt 128 ]] || fail "a screenshot cut by a full disk exited $rc: $out"
! grep -q "wrote" <<<"$out" || fail "a cut screenshot was reported as written: $out"
leftover=$(find "$tmp" -maxdepth 1 -name '*cut.png*')
[[ -z $leftover ]] || fail "a cut screenshot was left behind: $(ls -l $leftover)"

# With room to write: the picture, whole, and the data folder under ~/.local/share
# although XDG_DATA_HOME is relative (the XDG rules say to ignore it).
mkdir -p "$tmp/home" "$tmp/cwd"
out=$(cd "$tmp/cwd" && HOME="$tmp/home" XDG_DATA_HOME=relative/share shot "$bin" --screenshot "$tmp/good.png" \
  --frames 2 --log-level warn 2>&1); rc=$?
[[ $rc -eq 0 ]] || fail "a plain screenshot exited $rc: $out"
grep -q "wrote $tmp/good.png" <<<"$out" || fail "no word of the picture: $out"
[[ $(head -c 8 "$tmp/good.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "good.png is no PNG"
[[ $(stat -c %s "$tmp/good.png") -gt 65536 ]] || fail "good.png is too small for the limit above to cut it"
[[ ! -e "$tmp/cwd/relative" ]] || fail "the data folder went under the current folder: $(find "$tmp/cwd")"
[[ -e "$tmp/home/.local/share/catarena/catarena/settings.db" ]] ||
  fail "no store under ~/.local/share: $(find "$tmp/home" | head)"
echo ok
