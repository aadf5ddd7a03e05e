#!/usr/bin/env bash
# The window reopens where the player left it, under a window manager that draws a
# title bar and borders around it (openbox, on a 1920 x 1080 Xvfb screen, room for
# the 1280 x 720 window and its frame): moved by the window manager,
# closed with its close request, started again, the frame's outer corner is where it
# was left, start after start (it used to creep by the frame's size at every start).
set -uo pipefail
fail() { echo "FAIL: $*"; exit 1; }

if [[ "${1:-}" != --inside ]]; then
  bin=$(readlink -f "$1")
  for tool in xvfb-run openbox wmctrl xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool missing (scripts/install-deps.sh installs it)"
  done
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  timeout 300 xvfb-run -a -s '-screen 0 1920x1080x24' bash "$0" --inside "$bin" "$tmp"
  exit $?
fi

bin=$2
tmp=$3
export SDL_AUDIODRIVER=dummy
HOME="$tmp/home" openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm=$!
game=""
trap 'kill "$wm" 2>/dev/null; [[ -n "$game" ]] && kill "$game" 2>/dev/null' EXIT

# Waits up to $1 seconds for the command after it to succeed.
within() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
within 30 wmctrl -m >/dev/null 2>&1 || fail "openbox did not start: $(cat "$tmp/openbox.log")"

client() { wmctrl -l 2>/dev/null | awk '$NF == "catarena" { print $1; exit }'; }
# The outer corner of the window as it is on the screen: the top-level window (the
# window manager's frame) holding the game's own window.
corner() {
  local id parent root
  id=$(client)
  [[ -n $id ]] || return 1
  root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
  while parent=$(xwininfo -children -id "$id" | awk '/Parent window id:/ { print $4 }') &&
    [[ -n $parent && $((parent)) -ne $((root)) ]]; do
    id=$parent
  done
  xwininfo -id "$id" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x "," y }'
}
corner_is() { [[ $(corner) == "$1" ]]; }
framed() { [[ $(xwininfo -id "$(client)" | awk '/Relative upper-left Y:/ { print $4 }') -gt 0 ]]; }

start() {
  "$bin" --data-dir "$tmp/data" --log-level warn >>"$tmp/game.log" 2>&1 &
  game=$!
  within 60 bash -c "wmctrl -l 2>/dev/null | grep -q ' catarena\$'" || fail "no window came up: $(cat "$tmp/game.log")"
}
# As the close button in the title bar does: the window manager asks the window to close.
close() {
  wmctrl -c catarena
  within 60 bash -c "! kill -0 $game 2>/dev/null" || fail "the game did not quit when its window was closed"
  wait "$game"
  local rc=$?
  game=""
  [[ $rc -eq 0 ]] || fail "the game exited $rc on closing: $(cat "$tmp/game.log")"
}

start
within 10 framed || fail "openbox drew no title bar over the window: $(xwininfo -id "$(client)")"
wmctrl -r catarena -e 0,42,74,-1,-1
within 10 corner_is 42,74 || fail "the window manager did not move the window to 42,74: it is at $(corner)"
close
for run in 2 3 4; do
  start
  # The window may show at the centre for a moment before it is moved back.
  within 10 corner_is 42,74 || fail "start $run: the frame's corner is at $(corner), not where it was left (42,74)"
  close
done
echo "ok (the frame stayed at 42,74 over three starts)"
