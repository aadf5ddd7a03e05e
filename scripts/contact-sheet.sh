#!/usr/bin/env bash
# Before/after contact sheets of the game's feel: the same moments rendered by two builds
# at 1280x720, 2400x1080 and a 720x1280 window, side by side, one sheet per item:
#   feel-1-hits.png     a bump the player is in, a few frames after it
#   feel-2-skill.png    the player's skill running
#   feel-3-crowds.png   the crowd a second into the match, the lobby's attract fight
#   feel-4-preview.png  the lobby, the loss screen and the shop (the preview cat)
#   feel-5-end.png      the loss and the win screens
#   feel-6-sky.png      the match's framing: the crowd and the bump
#   feel-7-guide.png    the guide and the lobby's name field
# Every picture comes from `catarena --screenshot` under Xvfb with a fixed frame time and
# seed, driven through the game's own buttons and mouse by screenshot actions, so the two
# builds show the same moment (the game plays alike in both: only picture and sound may
# differ). The match is one the autopilot wins, played as a mouse would: AFTER_BUILD's
# catarena-winning-match finds it and says when its first bump, skill and win come.
#
# Usage: scripts/contact-sheet.sh BEFORE_BUILD AFTER_BUILD [OUT]
#   OUT defaults to docs/screenshots; nothing else is written there.
#   BEFORE_BUILD must play as AFTER_BUILD does (the same seeded hashes: build it from the
#   commit the feel work started on); the script warns when they differ.
#   CONTACT_SHEET_ITEMS="3 5"  only these items' sheets (default: 1 to 7)
#   CONTACT_SHEET_JOBS=N       windows rendering at once (default 3)
# Needs xvfb-run and ImageMagick's montage (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 2 ]] || { sed -n '2,23p' "$0" >&2; exit 2; }
before=$(readlink -f "$1")
after=$(readlink -f "$2")
out=$(readlink -f "${3:-$root/docs/screenshots}")
items=${CONTACT_SHEET_ITEMS:-1 2 3 4 5 6 7}
parallel=${CONTACT_SHEET_JOBS:-3}
for b in "$before" "$after"; do
  [[ -x $b/catarena ]] || { echo "contact-sheet: no $b/catarena (scripts/build.sh release)" >&2; exit 1; }
done
[[ -x $after/catarena-winning-match ]] ||
  { echo "contact-sheet: no $after/catarena-winning-match (scripts/build.sh release)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "contact-sheet: xvfb-run is missing (scripts/install-deps.sh)" >&2; exit 1; }
command -v montage >/dev/null || { echo "contact-sheet: ImageMagick is missing (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$out"
# The same actions show the same moment only when both builds play alike: a seeded
# headless run prints the same hash in both, or the match pictures will differ in play.
played() { "$1/catarena" sim --frames 3000 --seed 1 2>/dev/null | awk '$NF ~ /^[0-9a-f]+$/ && /hash/ { print $NF }'; }
hb=$(played "$before") ha=$(played "$after")
[[ -n $hb && $hb == "$ha" ]] ||
  echo "contact-sheet: warning: the builds play differently (seeded hashes ${hb:-?} and ${ha:-?}):" \
    "the match pictures will not show the same moments; make BEFORE_BUILD from the commit the feel work started on" >&2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy

sizes=(1280x720 2400x1080 720x1280)
declare -A title=(
  [1]="1. A hit lands"
  [2]="2. The skill you see"
  [3]="3. Crowds you can read"
  [4]="4. The preview cat on its own stand"
  [5]="5. End screens framed for their buttons"
  [6]="6. The platform fills the picture"
  [7]="7. The guide and the name field"
)
declare -A file=([1]=hits [2]=skill [3]=crowds [4]=preview [5]=end [6]=sky [7]=guide)
declare -A shots=([1]="hit" [2]="skill" [3]="crowd lobby" [4]="lobby loss shop" [5]="loss win" [6]="crowd hit"
                  [7]="guide lobby")

# The won match: its seed, when things happen in it, and its actions from the lobby on.
"$after/catarena-winning-match" 7 >"$tmp/match.txt" || { echo "contact-sheet: no won match found" >&2; exit 1; }
moment() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/match.txt"; }
seed=$(moment seed)
play=$(moment play)
hit=$(moment hit)
skill=$(moment skill)
win=$(moment win)
match=$(moment actions)
echo "contact-sheet: the match of seed $seed: play from frame $play, a bump at $hit, the skill at $skill, the win at $win"

# What each shot is: scene, frames (the last one is the picture), actions, seed.
declare -A scene frames actions shotseed
add() { scene[$1]=$2; frames[$1]=$3; actions[$1]=$4; shotseed[$1]=$5; }
add crowd lobby $((play + 58)) "$match" "$seed"
add hit lobby $((hit + 3)) "$match" "$seed"
add skill lobby $((skill + 12)) "$match" "$seed"
add win lobby $((win + 150)) "$match" "$seed"
add lobby lobby 200 "" 7
add shop shop 90 "" 7
add loss end 700 "" 7
add guide lobby 40 "click:BtnStart@10" 7

# shot BUILD TAG NAME SIZE: one picture into $tmp/TAG/NAME-SIZE.png, a fresh data folder each.
shot() {
  local build=$1 tag=$2 name=$3 size=$4 a=${actions[$3]}
  local w=${size%x*} h=${size#*x}
  [[ $size == 1280x720 ]] || a="resize:$w,$h@1;$a"
  mkdir -p "$tmp/$tag" "$tmp/data"
  if ! CATARENA_SCREENSHOT_ACTIONS="$a" timeout 900 xvfb-run -a -s '-screen 0 2400x1280x24' \
    "$build/catarena" --screenshot "$tmp/$tag/$name-$size.png" --frames "${frames[$name]}" \
    --scene "${scene[$name]}" --seed "${shotseed[$name]}" --data-dir "$tmp/data/$tag-$name-$size" \
    --log-level warn >"$tmp/$tag/$name-$size.log" 2>&1; then
    echo "contact-sheet: $tag $name $size failed:" >&2
    cat "$tmp/$tag/$name-$size.log" >&2
    touch "$tmp/failed"
  fi
}

needed=()
for i in $items; do
  [[ -n ${title[$i]:-} ]] || { echo "contact-sheet: no item $i" >&2; exit 2; }
  for s in ${shots[$i]}; do [[ " ${needed[*]} " == *" $s "* ]] || needed+=("$s"); done
done
for s in "${needed[@]}"; do
  for size in "${sizes[@]}"; do
    for pair in "before:$before" "after:$after"; do
      while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
      shot "${pair#*:}" "${pair%%:*}" "$s" "$size" &
    done
  done
done
wait
[[ ! -e $tmp/failed ]] || exit 1

font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[[ -f $font ]] || font=DejaVu-Sans
bg='#f4f0e8' ink='#333344'
for i in $items; do
  # A row per shot and size, before beside after, each tile as large as its window's
  # shape allows (a portrait window stands as tall as a landscape one is wide).
  rows=()
  for s in ${shots[$i]}; do
    for size in "${sizes[@]}"; do
      w=${size%x*} h=${size#*x}
      geometry='480x270+6+6'
      ((h <= w)) || geometry='270x480+6+6'
      row=$tmp/row-$i-$s-$size.png
      montage -background "$bg" -fill "$ink" -font "$font" -pointsize 14 \
        -label "$s ${size/x/×}, before" "$tmp/before/$s-$size.png" \
        -label "$s ${size/x/×}, after" "$tmp/after/$s-$size.png" \
        -tile 2x1 -geometry "$geometry" "$row"
      rows+=("$row")
    done
  done
  sheet=$out/feel-$i-${file[$i]}.png
  convert -background "$bg" -fill "$ink" -font "$font" -pointsize 24 -size 984x44 -gravity center \
    label:"${title[$i]}" "${rows[@]}" -append +repage -depth 8 -define png:compression-level=9 "$sheet"
  echo "catarena: wrote $sheet"
done
