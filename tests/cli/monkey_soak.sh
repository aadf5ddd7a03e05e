#!/usr/bin/env bash
# Monkey soak: a few hundred matches of random taps, drags, names, back presses,
# background trips and frame times. Every match must end with a result (a crash
# under the sanitizers takes its worker down and the run fails), and a seed must
# repeat exactly.
#   monkey_soak.sh <catarena> [matches]      (CATARENA_SOAK_MATCHES overrides)
set -uo pipefail
bin=$1
matches=${2:-${CATARENA_SOAK_MATCHES:-200}}
jobs=${CATARENA_SOAK_JOBS:-$(nproc)}
cap=${CATARENA_SOAK_SECONDS:-60}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

start=$SECONDS
"$bin" sim --monkey --matches "$matches" --seed 4242 --jobs "$jobs" --max-game-seconds "$cap" \
  --log-level error >"$tmp/a" 2>"$tmp/err" || { tail -40 "$tmp/err"; fail "the soak run failed"; }
[[ $(grep -c '^match ' "$tmp/a") == "$matches" ]] || fail "not every match reported a line"
bad=$(grep '^match ' "$tmp/a" | awk '$5 !~ /^(win|loss|timeout|quit)$/' | head -3)
[[ -z $bad ]] || fail "unknown results: $bad"
grep -q '^summary: ' "$tmp/a" || fail "no summary line"
if grep -v 'audio: no sound' "$tmp/err" | grep -E '\[(error|critical)\]' | head -5 | grep -q .; then
  grep -E '\[(error|critical)\]' "$tmp/err" | sort | uniq -c | sort -rn | head -10
  fail "errors were logged"
fi
echo "$(awk '$1 == "match" {print $5}' "$tmp/a" | sort | uniq -c | tr '\n' ' ') in $((SECONDS - start)) s"

# The same seed, a few matches, another job count: the same lines.
"$bin" sim --monkey --matches 6 --seed 4242 --jobs 1 --max-game-seconds "$cap" --log-level off \
  >"$tmp/b" 2>/dev/null || fail "the repeat run failed"
head -6 "$tmp/a" | cmp -s - <(head -6 "$tmp/b") || { diff <(head -6 "$tmp/a") <(head -6 "$tmp/b"); fail "a seed did not repeat"; }
echo ok
