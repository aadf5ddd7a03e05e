#!/usr/bin/env bash
# Remakes every picture in docs/screenshots/ from the current build, the way a player
# gets there: `catarena --screenshot` under Xvfb (1280 x 720, seed 7, a fresh data
# folder per screen; the shop purchase and the promo set up through the game's own
# buttons and its promo configuration), the names picture by its render test, and
# web-lobby.png by the browser suite (when a web build is there).
#
# Usage: scripts/screenshots.sh [RELEASE_BUILD] [WEB_BUILD]
#   defaults build/release and build/web; builds neither (scripts/build.sh release|web).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build/release}")
web=$(readlink -f "${2:-$root/build/web}" 2>/dev/null || true)
out=$root/docs/screenshots
bin=$build/catarena
[[ -x $bin ]] || { echo "screenshots: no $bin (scripts/build.sh release)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (scripts/install-deps.sh)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy

# shot NAME SCENE FRAMES [ACTIONS] [DATA]: DATA names a data folder kept between shots.
shot() {
  local name=$1 scene=$2 frames=$3 actions=${4:-} data=${5:-$1}
  CATARENA_SCREENSHOT_ACTIONS="$actions" timeout 300 xvfb-run -a -s '-screen 0 1280x720x24' \
    "$bin" --screenshot "$out/$name.png" --frames "$frames" --scene "$scene" --seed 7 \
    --data-dir "$tmp/$data" --log-level warn
}

shot lobby lobby 60
shot match match 100
shot shop shop 60
shot end end 700

# Two free-coin grants (10 to 19 coins each) buy the party hat (20), which is worn at once;
# the next match on the same data wears it.
shot shop_bought shop 260 \
  "click:MoreCoinButton@30;click:BtnConfirm@40;click:MoreCoinButton@100;click:BtnConfirm@110;click:Item@200;click:UnlockButton@210" \
  hat
shot match_with_hat match 100 "" hat

# A promo configuration whose one app shows at every match end, with a test pattern video.
mkdir -p "$tmp/promo/Video"
cat >"$tmp/promo/promo.json" <<'EOF'
{"enable_suggest": "true", "app_default": -1, "max_frequency": 0, "frequency": 0,
 "app_detail": [{"app_title": "Bubble Pop", "app_des": "Pop bubbles with friends!", "url_video": "",
   "video_name": "com.catarena.bubblepop_v1", "app_id_android": "com.catarena.bubblepop", "app_id_ios": ""}]}
EOF
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=30 -t 4 \
  -c:v libx264 -pix_fmt yuv420p -profile:v baseline "$tmp/promo/Video/com.catarena.bubblepop_v1.mp4"
shot end_promo end 760 "" promo

# Names in every script on labels, and the name field composing.
CATARENA_NAMES_PNG="$out/names.png" "$build/tests/catarena_tests" \
  --gtest_filter=RenderNames.EveryNameFindsItsGlyphsAndShowsOnItsLabel >"$tmp/names.log" 2>&1 ||
  { cat "$tmp/names.log"; exit 1; }
echo "catarena: wrote $out/names.png"

if [[ -n $web && -f $web/site/index.html ]]; then
  node "$root/tests/web/run.mjs" --build "$web" --only page.loads_lobby_without_console_errors --shots "$out"
else
  echo "screenshots: no web build, so web-lobby.png is as it was (scripts/build.sh web, then run this again)"
fi
