#!/usr/bin/env bash
# Whole-process figures of the graphics plug-in under a real X display
# (Xvfb), with public tools:
#   bench/graphics_page.sh [build-folder]      (default: build)
# 1. a still page (background, two pictures, a half-transparent box) waiting
#    for a click: CPU time over 10 s after 3 s of settling, as % of one core,
#    on the GL and the software renderer, and with the window alone;
# 2. start to the first picture: process start to exit of a run that ends in
#    the frame after the one that first shows the page, 10 runs;
# 3. peak memory of that run (maximum resident set), each renderer.
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
probe=$(cd "$build/tests/plugins" && pwd)/PictureProbe.rvl
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x1024x24

"$build/bench/graphics_page_game" "$work/still" "$bin" "$probe" still 1200
"$build/bench/graphics_page_game" "$work/first" "$bin" "$probe" first
"$build/bench/graphics_page_game" "$work/window" "$bin" "$probe" window 1200

for renderer in opengl software none; do
  game=still
  [ $renderer = none ] && game=window
  RV_RENDERER=$renderer "$work/$game/RunHeadless" >/dev/null 2>&1 &
  pid=$!
  sleep 3
  a=$(ticks $pid)
  sleep 10
  b=$(ticks $pid)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  [ $renderer = none ] && renderer="window only, no graphics"
  echo "still page, $renderer: $(awk -v t=$((b - a)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz / 10 * 100}') % of one core"
done

for renderer in opengl software; do
  times=()
  for _ in $(seq 10); do
    t0=$(date +%s%N)
    RV_RENDERER=$renderer "$work/first/RunHeadless" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n |
    awk -v r=$renderer '{a[NR]=$1} END {printf "start to first picture and exit, %s: min %.1f  median %.1f  max %.1f ms\n", r, a[1]/1000, a[int((NR+1)/2)]/1000, a[NR]/1000}'
  RV_RENDERER=$renderer /usr/bin/time -f '%M' -o "$work/peak" "$work/first/RunHeadless" >/dev/null 2>&1
  peak=$(tail -n1 "$work/peak")
  echo "peak memory, $renderer: $(awk -v k="$peak" 'BEGIN {printf "%.1f", k / 1024}') MiB"
done
