#!/usr/bin/env bash
# Matches on a data folder's store: each line says what its match paid and, apart,
# the balance the store then held; an ack file that cannot be opened stops the run
# before it starts.
set -uo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$bin" sim --persist --data-dir "$tmp/data" --matches 3 --seed 7 --log-level off >"$tmp/out" 2>/dev/null ||
  fail "persist run exited non-zero"
# The autopilot taps no reward: each balance is the last one plus this match's pay.
awk '$1 == "match" {
       if ($12 != "balance") { print "no balance field: " $0; exit 1 }
       if ($13 != prev + $11) { print "balance " $13 " is not " prev " + " $11 ": " $0; exit 1 }
       prev = $13; paid += $11
     }
     $1 == "summary:" && $12 != paid { print "summary coins " $12 " are not the paid " paid; exit 1 }' \
  "$tmp/out" || fail "coins and balances: $(cat "$tmp/out")"
last=$(awk '$1 == "match" {b = $13} END {print b}' "$tmp/out")
[[ $last -gt 0 ]] || fail "nothing was paid: $(cat "$tmp/out")"
grep -q "^summary: 3 matches, .* $last coins," "$tmp/out" || fail "summary is not the store's $last coins: $(tail -1 "$tmp/out")"
# The next run starts from what the store holds.
"$bin" sim --persist --data-dir "$tmp/data" --matches 1 --seed 8 --json --log-level off >"$tmp/next" 2>/dev/null ||
  fail "second persist run"
grep -Eq "\"coins\":([0-9]+),\"balance\":" "$tmp/next" || fail "json line: $(head -1 "$tmp/next")"
paid=$(sed -nE 's/.*"coins":([0-9]+),.*/\1/p' "$tmp/next" | head -1)
grep -q "\"balance\":$((last + paid))," "$tmp/next" || fail "second run's balance is not $last + $paid: $(head -1 "$tmp/next")"

# An ack file in a folder that does not exist: refused, no match played.
out=$("$bin" sim --persist --data-dir "$tmp/data2" --ack-file "$tmp/missing/acks.log" --matches 1 --seed 1 \
  --log-level off 2>&1); rc=$?
[[ $rc -ne 0 && $rc -lt 128 ]] || fail "an unopenable ack file exited $rc: $out"
grep -q "ack file" <<<"$out" || fail "no word of the ack file: $out"
! grep -q "^match " <<<"$out" || fail "matches were played without acks: $out"
# A usable one gets every write, set and acknowledged.
"$bin" sim --persist --data-dir "$tmp/data3" --ack-file "$tmp/acks.log" --matches 1 --seed 1 --log-level off \
  >/dev/null 2>&1 || fail "run with an ack file"
grep -q $'^ack\ti\tkey_coin\t' "$tmp/acks.log" || fail "no acknowledged coin write"

# With --persist a promo configuration is read (a malformed one says so).
echo 'not json' >"$tmp/promo.json"
"$bin" sim --persist --data-dir "$tmp/data4" --promo-config "$tmp/promo.json" --matches 1 --seed 1 \
  --log-level warn >/dev/null 2>"$tmp/promo.err" || fail "persist run with a promo configuration"
grep -q "promo configuration .* is malformed" "$tmp/promo.err" || fail "the promo configuration was not read"
echo ok
