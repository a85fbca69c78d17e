#!/usr/bin/env bash
# Whole-process figures of the movie object under a real X display (Xvfb),
# with public tools:
#   bench/movie_page.sh [build-folder] [runs] [renderer...]
#   (defaults: build; 3 runs; opengl software)
# A QNFLASH plays a 640 x 480 movie at 30 pictures a second (H.264 with AAC
# sound, bench/bench_movie.h) in a 640 x 480 window: CPU time as % of one
# core over 10 s, from 2 s after the start, each `runs` times:
# 1. while the movie plays and shows: decoding, scaling, upload, and drawing
#    and presenting 30 new screens a second;
# 2. while it plays hidden: decoding, scaling and upload into its canvas, the
#    screen unchanged;
# 3. with the same movie stopped on its first picture: the page's own cost.
# Take 3 from 1 or 2 for what playing costs.
set -euo pipefail
build=${1:-build}
runs=${2:-3}
shift 2 || shift $# || true
renderers=("$@")
[ ${#renderers[@]} -eq 0 ] && renderers=(opengl software)
bin=$(cd "$build/bin" && pwd)
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x1024x24

"$build/bench/movie_page_game" "$work/play" "$bin" play 14
"$build/bench/movie_page_game" "$work/hidden" "$bin" hidden 14
"$build/bench/movie_page_game" "$work/still" "$bin" still 14

measure() {  # folder, label
  RV_RENDERER=$renderer "$1/RunHeadless" >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  local a b
  a=$(ticks $pid)
  sleep 10
  b=$(ticks $pid)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  echo "$2, $renderer: $(awk -v t=$((b - a)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz / 10 * 100}') % of one core"
}
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for renderer in "${renderers[@]}"; do
  for _ in $(seq "$runs"); do
    measure "$work/play" "playing"
    measure "$work/hidden" "playing hidden"
    measure "$work/still" "stopped on its first picture"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
