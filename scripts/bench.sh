#!/usr/bin/env bash
# Measures every budget and prints one table: what, measured (median of several
# runs), goal, status. Usage: scripts/bench.sh [--quick] [--no-web]
# Builds Release first. The window row needs xvfb-run (installed by install-deps.sh).
# The web section builds the browser page too (scripts/build.sh web) and measures it in
# node and headless Chromium; --no-web (or CATARENA_SKIP_WEB=1) leaves it out.
# Rows that weigh our work against raw or native work run both on the same core (the
# last one, with taskset), so the navigation worker shares it; rows named "goal:" are
# the frame-cost goals, the last one this script's own run time. CATARENA_JOBS caps the
# jobs of the parallel real-time row (default: every core).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
reps=5
web=1
[[ "${CATARENA_SKIP_WEB:-0}" == "1" ]] && web=0
for arg in "$@"; do
  case "$arg" in
    --quick) reps=3 ;;
    --no-web) web=0 ;;
  esac
done
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release >/dev/null || exit 1
bin="$root/build/release"
b="$bin/bench"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rows=()
row() { rows+=("$1|$2|$3|$4"); }
# status VALUE OP GOAL  -> ok / MISS
status() { awk -v v="$1" -v g="$3" -v op="$2" 'BEGIN {
  if (v == "" || v == "n/a") { print "n/a"; exit }
  ok = (op == "<=") ? (v + 0 <= g + 0) : (v + 0 >= g + 0); print ok ? "ok" : "MISS" }'; }

# gbench PROGRAM FILTER -> CSV of the aggregates in $tmp/out.csv
gbench() {
  $pinned "$b/$1" --benchmark_filter="$2" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null >"$tmp/out.csv"
}
pinned=""
# One core, and a second beside it, for the figures that compare work on the same
# core (the navigation builds share it, as they would a phone's busy core).
core=$(($(nproc) - 1))
core2=$((core > 0 ? core - 1 : core))
on_core() { if command -v taskset >/dev/null; then taskset -c "$1" "${@:2}"; else "${@:2}"; fi; }
# column NAME_PATTERN COLUMN -> value of the median row (COLUMN: real_time or a counter name)
# (Programs may log before the CSV: the header is the line that starts with "name,".)
column() {
  awk -F, -v pat="$1" -v col="$2" '/^name,/ { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); idx[h] = i }; next }
    (col in idx) { n = $1; gsub(/"/, "", n); if (n ~ pat && n ~ /_median$/) { print $(idx[col]); exit } }' "$tmp/out.csv"
}
unit() { awk -F, -v pat="$1" 'NR > 1 { n = $1; gsub(/"/, "", n); if (n ~ pat && n ~ /_median$/) { print $5; exit } }' "$tmp/out.csv"; }

# --- physics and navigation (raw baselines measured in the same run)
gbench physics_bench 'BM_Steps(Ours|Raw)'
ours=$(column BM_StepsOurs us_per_step); raw=$(column BM_StepsRaw us_per_step)
ratio=$(awk -v a="$ours" -v b="$raw" 'BEGIN { if (b > 0) printf "%.2f", a / b }')
row "physics step, 13 spheres (ours / raw Bullet)" "${ours} / ${raw} us = ${ratio}x" "<= 1.2x" "$(status "$ratio" "<=" 1.2)"
gbench physics_bench 'BM_Ray(Ours|Raw)/256'
ro=$(column 'BM_RayOurs/256' real_time); rr=$(column 'BM_RayRaw/256' real_time); ru=$(unit 'BM_RayOurs/256')
row "ray down, mask 256 (ours / raw rayTest)" "${ro} / ${rr} ${ru}" "faster than raw" "$(status "$ro" "<=" "$rr")"
gbench navmesh_bench 'BM_Build/20'
nb=$(column 'BM_Build/20' real_time)
row "navmesh build, 17-unit disc, cell 0.2" "${nb} ms" "<= 5 ms" "$(status "$nb" "<=" 5)"
gbench navmesh_bench 'BM_BackgroundRequest'
bg=$(column 'BM_BackgroundRequest' real_time)
row "navmesh refresh, main-thread share" "${bg} us" "<= 1000 us (no stall)" "$(status "$bg" "<=" 1000)"
gbench navmesh_bench 'BM_PathQuery'
pq=$(column 'BM_PathQuery' real_time); pu=$(unit 'BM_PathQuery')
row "path query" "${pq} ${pu}" "report" "-"

# --- a whole match
if [[ -x "$b/match_bench" ]]; then
  # The raw frame: Bullet stepping 13 spheres on a box floor at 1/60 s and one path
  # query per bot (two findNearestPoly, findPath, findStraightPath); beside it the
  # first version of that baseline, which also cast 13 long rays.
  pinned="on_core $core"
  gbench match_bench 'BM_(MatchFrame/1/|WholeMatchFrame)'
  pinned=""
  for which in 'BM_MatchFrame/1/' 'BM_WholeMatchFrame'; do
    mo=$(column "$which" ours_us); mr=$(column "$which" raw_us); mrr=$(column "$which" raw_rays_us)
    mratio=$(awk -v a="$mo" -v b="$mr" 'BEGIN { if (b > 0) printf "%.2f", a / b }')
    rratio=$(awk -v a="$mo" -v b="$mrr" 'BEGIN { if (b > 0) printf "%.2f", a / b }')
    fmt() { awk -v v="$1" 'BEGIN { printf "%.1f", v }'; }
    if [[ "$which" == BM_MatchFrame* ]]; then
      row "goal: match frame, 3 s of 12 bots, 1 core (ours / raw)" "$(fmt "$mo") / $(fmt "$mr") us = ${mratio}x" "<= 1.0x" "$(status "$mratio" "<=" 1.0)"
    else
      row "match frame, whole matches, 1 core (ours / raw)" "$(fmt "$mo") / $(fmt "$mr") us = ${mratio}x" "report" "-"
    fi
    row "  the same against raw with 13 rays" "$(fmt "$mo") / $(fmt "$mrr") us = ${rratio}x" "report" "-"
  done
  "$b/match_bench" --benchmark_filter='BM_AllocationsPerFrame' --benchmark_format=csv 2>/dev/null >"$tmp/out.csv"
  al=$(awk -F, '/^name,/ { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); idx[h] = i }; next }
    ("allocs_per_frame" in idx) { print $(idx["allocs_per_frame"]); exit }' "$tmp/out.csv")
  row "heap allocations per steady-state frame (main thread)" "${al:-n/a}" "0" "$(status "${al:-n/a}" "<=" 0)"
fi
rtf() {
  local jobs=$1 vals=()
  for _ in $(seq "$reps"); do
    "$bin/catarena" sim --matches 8 --seed 11 --jobs "$jobs" --log-level error >/dev/null 2>"$tmp/sim.err"
    vals+=("$(grep -o '[0-9.]*x real time' "$tmp/sim.err" | grep -o '^[0-9.]*')")
  done
  printf '%s\n' "${vals[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
r1=$(rtf 1)
row "headless match, real-time factor, 1 job" "${r1}x" ">= 250x" "$(status "$r1" ">=" 250)"
rjobs=${CATARENA_JOBS:-$(nproc)}
rj=$(rtf "$rjobs")
row "headless match, real-time factor, $rjobs jobs" "${rj}x" "report" "-"
rss=$(grep -o 'peak RSS [0-9.]* MiB' "$tmp/sim.err" | grep -o '[0-9.]*')
row "peak memory (RSS) of a match" "${rss:-n/a} MiB" "<= 200 MiB" "$(status "${rss:-n/a}" "<=" 200)"

# --- scenes and the store
gbench scene_bench 'BM_GameSceneReload'
sr=$(column BM_GameSceneReload real_time)
row "game-scene reload (35 bots, 30 labels, UI)" "${sr} ms" "<= 50 ms" "$(status "$sr" "<=" 50)"
gbench scene_bench 'BM_ColdStartToLobby'
cs=$(column BM_ColdStartToLobby real_time)
row "cold start to the first lobby frame (headless)" "${cs} ms" "report" "-"
gbench store_bench 'BM_SetInt'
sw=$(column BM_SetInt real_time); su=$(unit BM_SetInt)
row "store write (SetInt, durable)" "${sw} ${su}" "report" "-"

# --- the window
if command -v xvfb-run >/dev/null && [[ -x "$b/render_bench" ]]; then
  # A process per benchmark: their counters differ, and the CSV report takes only the
  # first one's (column reads each part under its own header).
  : >"$tmp/out.csv"
  for bm in FullMatchFrame FrameWithStand ViewLayerCost HitEffectsAdded PlayerMarksCost PlateLayout; do
    xvfb-run -a -s "-screen 0 1280x720x24" "$b/render_bench" --benchmark_repetitions="$reps" \
      --benchmark_filter="BM_${bm}" --benchmark_report_aggregates_only=true --benchmark_format=csv \
      2>/dev/null >>"$tmp/out.csv"
  done
  ftms=$(column BM_FullMatchFrame median_frame_ms)
  dc=$(column BM_FullMatchFrame draw_calls)
  mt=$(column BM_FullMatchFrame median_main_thread_ms)
  row "goal: window frame, full match, 1280x720, software GL" "${ftms} ms (main thread ${mt} ms), ${dc:-?} draw calls" \
    "<= 10 ms" "$(status "$ftms" "<=" 10)"
  cp "$tmp/out.csv" "$tmp/window.csv"
  # A phone's size, in a window of its own on a screen as big.
  RENDER_BENCH_SIZE=2400x1080 xvfb-run -a -s "-screen 0 2400x1080x24" "$b/render_bench" --benchmark_repetitions="$reps" \
    --benchmark_filter='BM_FullMatchFrame' --benchmark_report_aggregates_only=true --benchmark_format=csv \
    2>/dev/null >"$tmp/out.csv"
  fp=$(column BM_FullMatchFrame median_frame_ms)
  row "goal: window frame, full match, 2400x1080, software GL" "${fp} ms" "<= 16.7 ms" "$(status "$fp" "<=" 16.7)"
  # Where a 1280x720 frame goes, pass by pass, with llvmpipe rasterising on the calling
  # thread (CPU ms, steady on a busy machine; the sum is the frame's whole work).
  LP_NUM_THREADS=0 xvfb-run -a -s "-screen 0 1280x720x24" "$b/render_bench" --benchmark_repetitions="$reps" \
    --benchmark_filter='BM_FramePasses' --benchmark_report_aggregates_only=true --benchmark_format=csv \
    2>/dev/null >"$tmp/out.csv"
  parts=""
  for p in sim shadow opaque sky transparent effects overlays ui present; do
    parts+="$p $(column BM_FramePasses "${p}_ms") "
  done
  row "  where it goes, one rasteriser thread (ms)" "${parts}= $(column BM_FramePasses total_ms)" "report" "-"
  RENDER_BENCH_LAYER=stand xvfb-run -a -s "-screen 0 1280x720x24" "$b/render_bench" --benchmark_repetitions="$reps" \
    --benchmark_filter='BM_ViewLayerCost' --benchmark_report_aggregates_only=true --benchmark_format=csv \
    2>/dev/null >"$tmp/out.csv"
  sa=$(column BM_ViewLayerCost median_added_ms)
  row "  what the preview cat's stand alone adds" "${sa} ms" "<= 1 ms" "$(status "$sa" "<=" 1)"
  cp "$tmp/window.csv" "$tmp/out.csv"
  va=$(column BM_ViewLayerCost median_added_ms)
  row "  what the cloud sea and the preview cat's stand add to it" "${va} ms" "<= 1 ms" "$(status "$va" "<=" 1)"
  # The player's ring over the cats and the plates kept apart, against frames without:
  # the effects of a frame may add 1 ms at most.
  ma=$(column BM_PlayerMarksCost added_ms)
  row "window frame: the player's ring and the plates' placing add" "${ma} ms" "<= 1 ms" "$(status "$ma" "<=" 1)"
  pl=$(column 'BM_PlateLayout/1' median_layout_us); p0=$(column 'BM_PlateLayout/0' median_layout_us)
  pa=$(column 'BM_PlateLayout/1' allocs_per_frame)
  row "UI layout, 31 name plates kept apart (left piled)" "${pl} (${p0}) us, ${pa:-?} allocs" "0 allocs" "$(status "${pa:-n/a}" "<=" 0)"
fi
# --- the labels' text: 13 names in nine scripts, shaped once, then found each frame
if [[ -x "$b/text_bench" ]]; then
  gbench text_bench 'BM_Labels(Steady|Cold)'
  ts=$(column BM_LabelsSteady real_time); tc=$(column BM_LabelsCold real_time)
  ta=$(column BM_LabelsSteady allocs_per_frame)
  row "13 name labels' text per frame (steady / cold)" "${ts} / ${tc} us, ${ta:-?} allocs" "0 allocs" "$(status "${ta:-n/a}" "<=" 0)"
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x720x24" "$b/text_bench" --benchmark_filter=BM_WindowLabels \
      --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$tmp/out.csv"
    tl=$(column BM_WindowLabels text_layout_ms)
    row "window UI CPU, 13 named labels minus blank ones" "${tl} ms" "report" "-"
  fi
fi
if command -v xvfb-run >/dev/null && [[ -x "$b/replay_bench" ]]; then
  # Each repetition presses the replay button 8 times; the figure is the median
  # over repetitions of the median (per press) worst frame after the press. The flags
  # are drawn (decoded from the build's assets), as in the game.
  XDG_CACHE_HOME="$tmp/cache" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$b/replay_bench" \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$tmp/out.csv"
  rw=$(column BM_ReplayWorstFrame worst_frame_ms)
  rm=$(column BM_ReplayWorstFrame median_frame_ms)
  rg=$(column BM_ReplayWorstFrame gl_objects_made)
  row "goal: replay, worst frame after the press (flags drawn)" "${rw} ms (frames ${rm} ms), ${rg:-?} GL objects" "<= 25 ms" "$(status "$rw" "<=" 25)"
fi
# --- the window's start: each start its own process (a process that started once is not
# cold). The first start after an install paints the art into an empty cache (the XDG
# cache folder); later starts read it back. Medians over the starts.
if command -v xvfb-run >/dev/null && [[ -x "$b/start_bench" ]]; then
  # Mesa keeps its compiled shaders under the XDG cache home too: one folder of its own,
  # filled by a first start that is not counted, so every start finds the shaders as a
  # player's second start does and only the art cache differs.
  start_run() { # CACHE_DIR OUT [--lobby-only]
    MESA_SHADER_CACHE_DIR="$tmp/mesa" XDG_CACHE_HOME="$1" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$b/start_bench" "${@:3}" \
      2>/dev/null >>"$2"
  }
  : >"$tmp/first.txt"; : >"$tmp/later.txt"; : >"$tmp/full.txt"
  start_run "$tmp/art0" /dev/null --lobby-only
  for i in $(seq "$reps"); do
    rm -rf "$tmp/art$i"
    start_run "$tmp/art$i" "$tmp/first.txt" --lobby-only
    start_run "$tmp/art$i" "$tmp/later.txt" --lobby-only
  done
  # The whole run (first load, three matches) with the cache filled.
  for i in $(seq $((reps < 3 ? reps : 3))); do start_run "$tmp/art1" "$tmp/full.txt"; done
  med() { awk -v k="$1" '$1 == k { v[++n] = $2 } END { if (!n) { print "n/a"; exit }
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    print v[int((n + 1) / 2)] }' "$2"; }
  st=$(med start_ms "$tmp/later.txt")
  row "goal: cold start to the first lobby frame, window" "${st} ms (window open $(med window_ms "$tmp/later.txt") ms)" \
    "<= 400 ms" "$(status "$st" "<=" 400)"
  row "  the first start after an install (art painted)" "$(med start_ms "$tmp/first.txt") ms" "report" "-"
  pl=$(med preload_ms "$tmp/later.txt")
  row "goal: art preload at start (cache read, GPU upload)" "${pl} ms (first start $(med preload_ms "$tmp/first.txt") ms)" \
    "<= 100 ms" "$(status "$pl" "<=" 100)"
  fw=$(med first_load_worst_ms "$tmp/full.txt")
  row "goal: first load, worst frame, software GL" "${fw} ms" "<= 33 ms" "$(status "$fw" "<=" 33)"
  pm=$(med peak_rss_3_matches_mib "$tmp/full.txt")
  row "goal: window peak memory after 3 matches" "${pm} MiB (lobby $(med peak_rss_lobby_mib "$tmp/full.txt") MiB; files $(med rss_files_mib "$tmp/full.txt"), anonymous $(med rss_anon_mib "$tmp/full.txt"))" \
    "<= 150 MiB" "$(status "$pm" "<=" 150)"
fi

# --- the browser build
if ((web)) && "$root/scripts/install-deps.sh" web >/dev/null && "$root/scripts/build.sh" web >/dev/null; then
  wb="$root/build/web"
  # Frames and seconds from a sim run's closing line.
  frames_secs() { grep -o '[0-9]* frames in [0-9.]* s' "$1" | awk '{ print $1, $4 }'; }
  # sim_ratio CPUS MATCHES [FIRST]: median over alternating rounds (both see the same
  # machine) of wasm-in-node / native microseconds per frame, both on CPUS. With FIRST,
  # the frames after the first FIRST matches: a run of FIRST matches is taken from a
  # run of MATCHES, which leaves out what a process does once (compiling the wasm,
  # starting the navigation worker, making the art and the music).
  sim_ratio() {
    local cpus=$1 matches=$2 first=${3:-0} ratios=() nf ns wf ws n0 s0 w0 v0
    for _ in $(seq "$reps"); do
      on_core "$cpus" "$bin/catarena-sim" --matches "$matches" --seed 11 --jobs 1 --log-level error >/dev/null 2>"$tmp/native.err"
      on_core "$cpus" node "$wb/catarena-sim.js" --matches "$matches" --seed 11 --log-level error >/dev/null 2>"$tmp/wasm.err"
      read -r nf ns <<<"$(frames_secs "$tmp/native.err")"; read -r wf ws <<<"$(frames_secs "$tmp/wasm.err")"
      n0=0 s0=0 w0=0 v0=0
      if ((first > 0)); then
        on_core "$cpus" "$bin/catarena-sim" --matches "$first" --seed 11 --jobs 1 --log-level error >/dev/null 2>"$tmp/native.err"
        on_core "$cpus" node "$wb/catarena-sim.js" --matches "$first" --seed 11 --log-level error >/dev/null 2>"$tmp/wasm.err"
        read -r n0 s0 <<<"$(frames_secs "$tmp/native.err")"; read -r w0 v0 <<<"$(frames_secs "$tmp/wasm.err")"
      fi
      ratios+=("$(awk -v nf="$nf" -v ns="$ns" -v wf="$wf" -v ws="$ws" -v n0="$n0" -v s0="$s0" -v w0="$w0" -v v0="$v0" 'BEGIN {
        n = 1e6 * (ns - s0) / (nf - n0); w = 1e6 * (ws - v0) / (wf - w0); if (n > 0) printf "%.2f %.1f %.1f", w / n, w, n }')")
    done
    printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'
  }
  read -r wr ww wn <<<"$(sim_ratio "$core" 4)"
  row "goal: sim frame, 4 whole matches, wasm / native, 1 core" "${ww:-?} / ${wn:-?} us = ${wr:-?}x" "<= 1.5x" "$(status "${wr:-n/a}" "<=" 1.5)"
  read -r wr ww wn <<<"$(sim_ratio "$core,$core2" 4)"
  row "goal: sim frame, 4 whole matches, wasm / native, 2 cores" "${ww:-?} / ${wn:-?} us = ${wr:-?}x" "<= 1.3x" "$(status "${wr:-n/a}" "<=" 1.3)"
  read -r wr ww wn <<<"$(sim_ratio "$core" 5 1)"
  row "  frames after the first match, 1 core" "${ww:-?} / ${wn:-?} us = ${wr:-?}x" "report" "-"
  read -r wr ww wn <<<"$(sim_ratio "$core,$core2" 5 1)"
  row "  frames after the first match, 2 cores" "${ww:-?} / ${wn:-?} us = ${wr:-?}x" "report" "-"
  if node "$root/tests/web/bench.mjs" --build "$wb" --reps "$reps" >"$tmp/web.txt" 2>"$tmp/web.err"; then
    wv() { awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print }' "$tmp/web.txt"; }
    secs() { awk -v v="$1" 'BEGIN { if (v == "" || v == "n/a") print "n/a"; else printf "%.2f", v / 1000 }'; }
    mb() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 1048576 }'; }
    lm=$(secs "$(wv load_ms)")
    row "page load to the first lobby frame, 127.0.0.1" "${lm} s" "<= 2 s" "$(status "$lm" "<=" 2)"
    wire=$(mb "$(wv wire_bytes)")
    row "bytes before the first lobby frame, as transferred" "${wire} MB ($(mb "$(wv raw_bytes)") MB raw)" "<= 1.5 MB" \
      "$(status "$wire" "<=" 1.5)"
    s4=$(secs "$(wv slow4g_ms)")
    row "first lobby frame, slow 4G (1.6 Mbit/s, 150 ms, CPU x4)" "${s4} s" "<= 10 s" "$(status "$s4" "<=" 10)"
    pa=$(secs "$(wv play_answer_ms)")
    row "PLAY answers a tap, after the first frame (slow 4G)" "${pa} s" "<= 2 s" "$(status "$pa" "<=" 2)"
    of=$(secs "$(wv offline_ms)")
    row "second visit with the network off, to the lobby" "${of} s" "<= 2 s" "$(status "$of" "<=" 2)"
    if [[ -n "$(wv lighthouse_performance)" ]]; then
      row "Lighthouse 12 mobile: performance" "$(wv lighthouse_performance)" ">= 80" \
        "$(status "$(wv lighthouse_performance)" ">=" 80)"
      for cat in accessibility best_practices seo; do
        row "Lighthouse 12 mobile: ${cat/_/ }" "$(wv "lighthouse_$cat")" "100" "$(status "$(wv "lighthouse_$cat")" ">=" 100)"
      done
    else
      row "Lighthouse 12 mobile" "failed: $(wv lighthouse_failed)" ">= 80, 100, 100, 100" "MISS"
    fi
    row "bytes after it: other scripts' fonts, when a name needs them" \
      "$(mb "$(wv later_raw_bytes)") MB ($(mb "$(wv later_brotli_bytes)") MB brotli)" "-" "info"
    wf=$(wv frame_ms)
    # SwiftShader draws on the CPU behind the browser's GPU process: a figure to report
    # beside llvmpipe's, not a phone's frame.
    row "browser frame, $(wv frame_what), 1280x720, SwiftShader" "${wf} ms (desktop llvmpipe ${ftms:-n/a} ms)" "report" "-"
  else
    row "browser budgets (tests/web/bench.mjs)" "failed: $(tail -n1 "$tmp/web.err")" "-" "MISS"
  fi
  # A phone's screen: the drawing buffer is capped at 1.5 pixels per CSS pixel (915 x 412
  # at 2.625 would be 2.6 million pixels).
  if node "$root/tests/web/bench_phone.mjs" --build "$wb" --reps 3 >"$tmp/phone.txt" 2>"$tmp/phone.err"; then
    pv() { awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print }' "$tmp/phone.txt"; }
    px=$(awk -v v="$(pv phone_buffer_pixels)" 'BEGIN { printf "%.2f", v / 1e6 }')
    row "phone frame, lobby, 915x412 at 2.625, SwiftShader" "$(pv phone_frame_ms) ms, $(pv phone_buffer) = ${px} Mpx" \
      "<= 0.85 Mpx" "$(status "$px" "<=" 0.85)"
  else
    row "phone frame (tests/web/bench_phone.mjs)" "failed: $(tail -n1 "$tmp/phone.err")" "-" "MISS"
  fi
fi

took=$((SECONDS - started))
row "goal: this bench's own run" "$((took / 60)) min $((took % 60)) s" "<= 10 min" "$(status "$took" "<=" 600)"

printf '\n%-58s | %-40s | %-22s | %s\n' "budget" "measured (median of $reps)" "goal" "status"
printf '%s\n' "$(printf -- '-%.0s' {1..134})"
for r in "${rows[@]}"; do
  IFS='|' read -r what got goal st <<<"$r"
  printf '%-58s | %-40s | %-22s | %s\n' "$what" "$got" "$goal" "$st"
done
