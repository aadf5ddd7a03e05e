#!/usr/bin/env bash
# Killing a run takes its worker processes with it: none plays on (or writes to a
# store) after the run is gone.
set -uo pipefail
bin=$1
tmp=$(mktemp -d)
fail() { echo "FAIL: $*"; exit 1; }
run=
trap '[[ -n $run ]] && kill -KILL "$run" 2>/dev/null; rm -rf "$tmp"' EXIT

# From /proc, so no procps is needed: the fields after the command name's ") ".
stat_field() { local s; s=$(cat "/proc/$1/stat" 2>/dev/null) || return 1; s=${s##*) }; cut -d' ' -f"$2" <<<"$s"; }
children() { local p; for p in /proc/[0-9]*; do [[ $(stat_field "${p#/proc/}" 2) == "$1" ]] && echo "${p#/proc/}"; done; }
# Neither gone nor a zombie nobody has reaped yet.
alive() { local state; state=$(stat_field "$1" 1) && [[ $state != Z ]]; }

for signal in KILL TERM; do
  # Tiny frames: every worker is still in its first match when the run dies.
  "$bin" sim --matches 100000 --seed 3 --jobs 3 --fixed-dt 0.0001 --log-level off >/dev/null 2>&1 &
  run=$!
  workers=
  for _ in $(seq 100); do
    workers=$(children "$run" | tr '\n' ' ')
    [[ $(wc -w <<<"$workers") -eq 3 ]] && break
    sleep 0.1
  done
  [[ $(wc -w <<<"$workers") -eq 3 ]] || fail "the run did not start three workers (got: $workers)"
  kill -"$signal" "$run"
  wait "$run" 2>/dev/null
  run=
  for _ in $(seq 20); do
    left=
    for w in $workers; do alive "$w" && left+="$w "; done
    [[ -z $left ]] && break
    sleep 0.1
  done
  if [[ -n $left ]]; then
    kill -KILL $left 2>/dev/null
    fail "after SIG$signal to the run its workers $left still ran"
  fi
done
echo ok
