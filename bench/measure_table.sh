#!/usr/bin/env bash
# The tables of docs/performance.md: every measure beside its anchor, in one run.
#   bench/measure_table.sh [BUILD_DIR] [REPETITIONS]
# BUILD_DIR (default build/release) holds bench/*_bench, host/kobu and games/ (sample, demo).
# Benchmarks run on one core (taskset, core $KOBU_BENCH_CORE, default 3), each
# REPETITIONS times (default 5); a figure is the median of the repetitions, with the
# smallest and largest beside it. Every row carries the day it was measured (UTC). The idle
# and start-up rows need a display (DISPLAY set, for instance Xvfb) and are left out
# without one. KOBU_TABLE_PARTS picks parts (default "main pixels"): main is the first
# table, pixels the table of every frame operation in every instruction set (those named in
# KOBU_TABLE_SETS, default every set this processor runs).
set -euo pipefail
build="${1:-build/release}"
reps="${2:-5}"
core="${KOBU_BENCH_CORE:-3}"
parts="${KOBU_TABLE_PARTS:-main pixels}"
day="$(date -u +%F)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Runs the command on core $core; with unpinned set, wherever the system puts it (a whole
# program's start-up, its threads and its display server's work included).
on_core() {
  if [ -n "${unpinned:-}" ]; then "$@"; else taskset -c "$core" "$@"; fi
}

# name,time in ms for every repetition of the benchmarks of `binary` matching `filter`
# (real time; processor time with column=4); further arguments go to the benchmark.
times() {
  local binary="$1" filter="$2"
  shift 2
  on_core "$build/bench/$binary" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
    --benchmark_format=csv "$@" 2>/dev/null |
    awk -F, -v col="${column:-3}" 'NR > 1 && $1 !~ /_(mean|median|stddev|cv)"?$/ && $3 != "" {
      gsub(/"/, "", $1)
      while (sub(/\/(real_time|process_time|manual_time|iterations:[0-9]+)$/, "", $1)) {}
      t = $col; u = $5
      if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
      print $1 "," t }'
}

# name,value of the counter `counter` for every repetition of the benchmarks of `binary`
# matching `filter`; further arguments go to the benchmark.
counters() {
  local binary="$1" filter="$2" counter="$3"
  shift 3
  on_core "$build/bench/$binary" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
    --benchmark_format=csv "$@" 2>/dev/null |
    awk -F, -v c="$counter" 'NR == 1 { for (i = 1; i <= NF; ++i) { h = $i; gsub(/"/, "", h); if (h == c) col = i }; next }
      col && $1 !~ /_(mean|median|stddev|cv)"?$/ && $col != "" {
      gsub(/"/, "", $1)
      while (sub(/\/(real_time|process_time|manual_time|iterations:[0-9]+)$/, "", $1)) {}
      print $1 "," $col }'
}

# median min max of the values on standard input, one a line
stats() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "- - -"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    print m, v[1], v[NR] }'
}

# The repetitions' times of one benchmark (from the file $table, times.csv unless told).
of() { awk -F, -v n="$1" '$1 == n { print $2 }' "$out/${table:-times.csv}"; }
median() { of "$1" | stats | cut -d' ' -f1; }

# A rate from times in ms: k / t, median and range.
rate() {
  local name="$1" k="$2" unit="$3"
  of "$name" | awk -v k="$k" '{ print k / $1 }' | stats |
    awk -v u="$unit" '$1 == "-" { print "-"; exit } { printf "%.4g %s (%.4g–%.4g)", $1, u, $2, $3 }'
}

# ours beside an anchor: speed of ours ÷ speed of the anchor, from the medians.
ratio() {
  local ours anchor
  ours="$(median "$1")"
  anchor="$(median "$2")"
  awk -v o="$ours" -v a="$anchor" 'BEGIN { if (o == "-" || a == "-") print "-"; else printf "%.2f×", a / o }'
}

# A row of the main table: measure, ours, anchor, ours ÷ anchor, goal.
row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "${5:-}" "$day"; }

px=0.3072  # megapixels of a 640 × 480 frame

main_table() {
  {
    times compose_bench 'software_composer|direct3d_software_device'
    times pixman_compare_bench '^(memcpy|copy/|ccopy_alpha|blendcopy|acopy)'
    times gfx_bench '^decode/'
    times text_bench '/24$'
    column=4 times sound_bench '^ogg_(decoded_by|streamed)'
  } > "$out/times.csv"

  echo "| measure | ours | anchor | ours ÷ anchor | goal | measured |"
  echo "|---|--:|--:|--:|--:|---|"
  row "software composition, 640 × 480, 32 sprites (\`compose_bench\`)" "$(rate software_composer 1000 frames/s)" "" "" "≥ 6000"
  row "copy beside memcpy of the same bytes" "$(rate copy/ours $px Gpx/s)" "$(rate memcpy $px Gpx/s)" \
    "$(ratio copy/ours memcpy)" "≥ 0.9×"
  for pair in ccopy_alpha_over/ours:ccopy_alpha_over/pixman_OVER \
              ccopy_alpha_opaque/ours:ccopy_alpha_opaque/pixman_OVER \
              blendcopy_plain/ours:blendcopy_plain/pixman_OVER_solid_mask \
              blendcopy_alpha/ours:blendcopy_alpha/pixman_OVER_solid_mask \
              blendcopy_alpha_opaque/ours:blendcopy_alpha_opaque/pixman_OVER_solid_mask \
              acopy/ours:acopy/pixman_OVER_solid_mask acopy/ours_mmx:acopy/pixman_OVER_solid_mask \
              acopy_crossfade/ours:acopy_crossfade/pixman_OVER_solid_mask; do
    o="${pair%%:*}" a="${pair##*:}"
    row "\`$o\` beside ${a#*/}" "$(rate "$o" $px Gpx/s)" "$(rate "$a" $px Gpx/s)" "$(ratio "$o" "$a")" "≥ 1.0×"
  done
  for pair in fd_title:png_title fe_title:png_title fd_photograph:png_photograph fe_photograph:png_photograph; do
    o="decode/${pair%%:*}" a="decode/${pair##*:}"
    row "\`$o\` beside libpng" "$(rate "$o" $px "Gpx/s")" "$(rate "$a" $px Gpx/s)" "$(ratio "$o" "$a")" "≥ 1.5×"
  done
  row "headless software GPU device, the same scene" "$(rate direct3d_software_device 1000 frames/s)" "" "" "≥ 400"
  # Twenty characters a run: thousands of characters a second are 20 / t(ms).
  for renderer in OneBit AntiAliased Outlined OneBitAfresh AntiAliasedAfresh; do
    row "text, 24 px, \`$renderer\` (\`text_bench\`)" "$(rate "BM_Text$renderer/24" 20 "k chars/s")" "" "" ""
  done
  row "Ogg Vorbis music streamed and mixed (headless), processor time, beside libvorbisfile decoding it alone (\`sound_bench\`)" \
    "$(of ogg_streamed_and_mixed | stats | awk '{ printf "%.4g ms (%.4g–%.4g)", $1, $2, $3 }')" \
    "$(of ogg_decoded_by_libvorbisfile | stats | awk '{ printf "%.4g ms (%.4g–%.4g)", $1, $2, $3 }')" \
    "$(ratio ogg_decoded_by_libvorbisfile ogg_streamed_and_mixed | tr -d '×') × the time" "≤ 1.1 ×"

  # The machine beside Lua on global variables and on local ones (as Lua programmers
  # write): the rounds counters (rounds a second) of machine_loops_bench.
  counters machine_loops_bench '.' rounds > "$out/rounds.csv"
  # A figure from counters: median and range, scaled by k.
  counted() {
    table="$1" of "$2" | stats |
      awk -v k="$3" -v u="$4" -v f="$5" '$1 == "-" { print "-"; exit } { printf f " %s (" f "–" f ")", $1 * k, u, $2 * k, $3 * k }'
  }
  # ours ÷ anchor of two rates' medians.
  rate_ratio() {
    local o a
    o="$(table="$1" median "$2")"
    a="$(table="$1" median "$3")"
    awk -v o="$o" -v a="$a" 'BEGIN { if (o == "-" || a == "-") print "-"; else printf "%.2f×", o / a }'
  }
  local loop goal
  for loop in sum call; do
    for pair in "machine_$loop:lua54_${loop}:globals:≥ 1.0×" "machine_$loop:lua54_locals_${loop}:locals:≥ 0.5×"; do
      IFS=: read -r o a kind goal <<< "$pair"
      row "the machine, $loop loop, beside Lua 5.4 on $kind (rounds counters of \`machine_loops_bench\`)" \
        "$(counted rounds.csv "$o" 1e-6 "M rounds/s" "%.4g")" "$(counted rounds.csv "$a" 1e-6 "M rounds/s" "%.4g")" \
        "$(rate_ratio rounds.csv "$o" "$a")" "$goal"
    done
  done
  # Movies of real content (a moving picture with detail, a tone), 640 × 480, each codec
  # decoded and presented at its time: the share of one core (processor time over real time).
  counters movie_bench '.' cpu_share > "$out/movies.csv"
  local codec i=0
  for codec in ffv1 mjpeg mpeg1 wmv2; do
    row "a 640 × 480 movie of real content, $codec, decoded and presented, share of one core (\`movie_bench\`)" \
      "$(counted movies.csv "BM_MovieDecodeAndPresent/$i" 100 "%" "%.1f")" "" "" ""
    i=$((i + 1))
  done

  if [ -z "${DISPLAY:-}" ]; then
    row "idle and start-up" "need a display" "" "" ""
    return 0
  fi
  display_rows
}

display_rows() {
  local game="$build/games/sample"  # one task waiting 16 ms a round, for ever
  # CPU of one core taken by the game from 2 s after exec, over 5 s, in per cent.
  idle() {
    local backend="$1" dir pid a b hz
    dir="$(mktemp -d)"
    hz="$(getconf CLK_TCK)"
    SDL_AUDIODRIVER=dummy "$build/host/kobu" --backend "$backend" --config-dir "$dir/c" --appdata "$dir/a" -w \
      --run-for 9000 "$game" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    a="$(awk '{ print $14 + $15 }' "/proc/$pid/stat")"
    sleep 5
    b="$(awk '{ print $14 + $15 }' "/proc/$pid/stat")"
    wait "$pid" || true
    rm -rf "$dir"
    awk -v a="$a" -v b="$b" -v hz="$hz" 'BEGIN { print 100 * (b - a) / hz / 5 }'
  }
  local backend figure goal
  for backend in gdi ddraw d3d; do
    figure="$(for _ in $(seq "$reps"); do idle "$backend"; done | stats | awk '{ printf "%.2f %% (%.2f–%.2f)", $1, $2, $3 }')"
    row "a game in a wait 16 loop, CPU of one core ($backend)" "$figure" "" "" "< 1 %"
  done
  # Exec to the first completed presentation (program_bench, manual time), nine runs each,
  # not pinned: start-up runs on several threads, as players run it.
  unpinned=1 times program_bench '^first_frame/' --benchmark_repetitions=9 > "$out/first_frame.csv"
  for backend in headless gdi ddraw d3d; do
    if [ "$backend" = headless ]; then goal="< 30 ms"; else goal="< 100 ms"; fi
    figure="$(table=first_frame.csv of "first_frame/$backend" | stats | awk '$1 == "-" { print "-"; exit } { printf "%.1f ms (%.1f–%.1f)", $1, $2, $3 }')"
    row "exec to the first presented frame ($backend, \`program_bench\`)" "$figure" "" "" "$goal"
  done
  # The demo's animated title: CPU of one core the program takes once the title is up.
  unpinned=1 counters program_bench '^title_cpu/' cpu_percent > "$out/title_cpu.csv"
  for backend in gdi ddraw d3d; do
    if [ "$backend" = d3d ]; then goal=""; else goal="< 10 %"; fi
    figure="$(table=title_cpu.csv of "title_cpu/$backend" | stats | awk '$1 == "-" { print "-"; exit } { printf "%.1f %% (%.1f–%.1f)", $1, $2, $3 }')"
    row "the demo's animated title, CPU of one core ($backend, \`program_bench\`)" "$figure" "" "" "$goal"
  done
}

# The instruction sets of the row loops this processor runs, narrowest first.
row_kernel_sets() {
  local flags
  flags="$(grep -m1 '^flags' /proc/cpuinfo || true)"
  echo plain sse2
  if [[ " $flags " == *" avx2 "* ]]; then echo avx2; fi
  if [[ " $flags " == *" avx512f "* && " $flags " == *" avx512bw "* && " $flags " == *" avx512vl "* &&
        " $flags " == *" avx512dq "* ]]; then echo avx512; fi
}

# Every operation of pixman_compare_bench beside each of its anchors: the anchor's time
# (in the run of the widest set), ours in each instruction set (time, and ours ÷ the anchor
# of the same run), and whether the fastest set meets the goal (at least the anchor's
# speed, and at most 2 ms for the 640 × 480 frame).
pixel_table() {
  local sets set header rule name op anchor anchors a t best last line
  sets="${KOBU_TABLE_SETS:-$(row_kernel_sets | tr '\n' ' ')}"
  # The whole bench once for each set: each operation runs right beside its anchors, so a
  # ratio compares figures of the same minute on a machine whose load moves.
  for set in $sets; do
    KOBU_BENCH_ROW_KERNELS="$set" times pixman_compare_bench '.' --benchmark_min_time=0.2 > "$out/px_$set.csv"
    last="$set"
  done
  cp "$out/px_$last.csv" "$out/px_anchor.csv"
  header="| operation | anchor | anchor, µs |"
  rule="|---|---|--:|"
  for set in $sets; do
    header+=" $set, µs (÷ anchor) |"
    rule+="--:|"
  done
  echo "$header goal | measured |"
  echo "$rule---|---|"
  awk -F, '$1 ~ /\/ours/ { print $1 }' "$out/px_anchor.csv" | awk '!seen[$0]++' | while read -r name; do
    op="${name%%/*}"
    # pixman's counterparts, then the measured bounds of our own formula's work (bound_*).
    anchors="$(awk -F, -v p="$op/pixman_" -v b="$op/bound_" 'index($1, p) == 1 || index($1, b) == 1 { print $1 }' \
      "$out/px_anchor.csv" | awk '!seen[$0]++')"
    # The effect copies stand beside pixman's plain copy of the pixels as well.
    case "$op" in
      mozcopy_* | modcopy) anchors="$anchors effect_copies/pixman_SRC" ;;
    esac
    [ -n "$anchors" ] || anchors="memcpy"
    for anchor in $anchors; do
      a="$(table=px_anchor.csv median "$anchor")"
      line="| \`${name/\/ours/}\` | ${anchor#*/} | $(awk -v a="$a" 'BEGIN { x = a * 1000; if (x >= 100) printf "%d", x + 0.5; else printf "%.3g", x }') |"
      best=""
      for set in $sets; do
        t="$(table="px_$set.csv" median "$name")"
        a="$(table="px_$set.csv" median "$anchor")"
        line+="$(awk -v t="$t" -v a="$a" 'BEGIN { x = t * 1000; if (t == "-") printf " - |"; else if (x >= 100) printf " %d (%.2f×) |", x + 0.5, a / t; else printf " %.3g (%.2f×) |", x, a / t }')"
        best="$t"
      done
      case "$anchor" in
        */bound_*) line+=" measured bound |" ;;
        *) line+="$(awk -v t="$best" -v a="$a" 'BEGIN { if (t == "-") print " - |"; else if (a / t >= 1 && t <= 2) print " ✓ |"; else if (t > 2) print " over 2 ms |"; else print " |" }')" ;;
      esac
      echo "$line $day |"
    done
  done
}

for part in $parts; do
  case "$part" in
    main) main_table ;;
    pixels) echo; pixel_table ;;
  esac
done
