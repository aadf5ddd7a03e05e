#!/usr/bin/env bash
# The pictures of how hits and the skill look, from a build, at the three window shapes
# players have (1280x720, a phone's 2400x1080, a portrait 720x1280): a bump the player
# is in (contact ring; the shake itself only shows in motion), a knock-off by the player
# (its burst), the "+1" of the kill it earns, the dash of the skill, the skill button
# cooling and the moment it is ready. Seed 7 and a fixed frame time, so two builds
# whose play is the same show the same moments: run it on a build from before a change
# and on one after it for a side-by-side sheet.
#
# The bump and the knock-off are staged by the screenshot tool's bump:player and
# bump:edge actions (a bot set against the player, the player running into a bot at
# the rim; the contact rules then run as in play). A build without those actions
# shows the unstaged moment instead.
#
# Usage: scripts/hits-shots.sh [BUILD] [OUT_DIR]   (defaults build/release, docs/screenshots/hits)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build/release}")
out=${2:-$root/docs/screenshots/hits}
bin=$build/catarena
[[ -x $bin ]] || { echo "hits-shots: no $bin (scripts/build.sh release)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "hits-shots: xvfb-run is missing (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy

# A small square run (at 20 frames a second) keeps the cat on the platform until its
# skill is ready, about frame 240.
square=""
turns=("150,0" "0,150" "-150,0" "0,-150")
k=0
for f in $(seq 40 16 270); do
  square="$square;drag:${turns[$((k % 4))]}@$f"
  k=$((k + 1))
done
square=${square#;}
edge="drag:100,0@30;bump:edge@85;drag:-100,0@105"

# shot NAME FRAMES DT ACTIONS SIZE
shot() {
  local name=$1 frames=$2 dt=$3 actions=$4 size=$5
  CATARENA_SCREENSHOT_ACTIONS="resize:${size/x/,}@0;$actions" timeout 300 xvfb-run -a -s '-screen 0 2400x1280x24' \
    "$bin" --screenshot "$out/${name}_$size.png" --frames "$frames" --scene match --seed 7 --fixed-dt "$dt" \
    --data-dir "$tmp/$name-$size" --log-level error >/dev/null
}

for size in 1280x720 2400x1080 720x1280; do
  shot bump 97 0.0166667 "bump:player@95" "$size"
  shot knockoff 121 0.0166667 "$edge" "$size"
  shot plusone 192 0.0166667 "$edge" "$size"
  shot dash 252 0.05 "$square;key:Space@250" "$size"
  shot cooling 200 0.05 "$square" "$size"
  shot ready 241 0.05 "$square" "$size"
done
echo "hits-shots: wrote $(ls "$out" | wc -l) pictures to $out"
