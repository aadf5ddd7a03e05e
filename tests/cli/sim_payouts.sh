#!/usr/bin/env bash
# What a match line reports is what the end screen showed and paid when the match
# ended: 2 coins per kill and 15 more for a win. Kills credited after a loss are not
# paid, and a "play again" pressed while the end screen settles starts the next
# match, whose figures must not leak into this line.
set -uo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Prints the lines whose coins do not follow from their place and kills.
unpaid() {
  awk '$1 == "match" && ($5 == "win" || $5 == "loss") {
         if ($10 != "coins" || $11 != 2 * $9 + ($7 == 1 ? 15 : 0)) print
       }' "$1"
}

# The autopilot: seed 7's last match is lost with a kill credited after the fall.
"$bin" sim --matches 8 --seed 7 --jobs 4 --log-level off >"$tmp/pilot" 2>/dev/null || fail "autopilot run"
bad=$(unpaid "$tmp/pilot")
[[ -z $bad ]] || fail "autopilot lines whose coins do not match their kills:"$'\n'"$bad"

# The monkey presses "play again" during the settle frames now and then (seed 4242:
# matches 3 and 13), and taps the reward dialog, which adds coins but is no payout.
"$bin" sim --monkey --matches 16 --seed 4242 --jobs 4 --max-game-seconds 60 --log-level off \
  >"$tmp/monkey" 2>/dev/null || fail "monkey run"
bad=$(unpaid "$tmp/monkey")
[[ -z $bad ]] || fail "monkey lines whose coins do not match their kills:"$'\n'"$bad"

# The summary adds up what the lines report.
for f in pilot monkey; do
  want=$(awk '$1 == "match" {k += $9; c += $11} END {printf "%d kills, %d coins,", k, c}' "$tmp/$f")
  grep -q "^summary: .* $want " "$tmp/$f" || fail "$f summary does not add up the lines ($want): $(tail -1 "$tmp/$f")"
done
echo ok
