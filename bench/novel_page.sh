#!/usr/bin/env bash
# Whole-process figures of the novel plug-in under a real X display (Xvfb),
# with public tools:
#   bench/novel_page.sh [build-folder] [renderer...]   (default: build; opengl software)
# A page of 63 Japanese characters over a background picture in a
# half-transparent box: CPU time as % of one core over 10 s
# 1. while it reveals at speed 60 (from 1 s after the start; the reveal takes
#    13.4 s), and
# 2. once it waits for the click (the whole text at once, from 3 s on).
set -euo pipefail
build=${1:-build}
shift || true
renderers=("$@")
[ ${#renderers[@]} -eq 0 ] && renderers=(opengl software)
bin=$(cd "$build/bin" && pwd)
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x1024x24

"$build/bench/novel_page_game" "$work/reveal" "$bin" reveal 3000
"$build/bench/novel_page_game" "$work/wait" "$bin" wait 3000

measure() {  # folder, settle seconds, label
  RV_RENDERER=$renderer "$1/RunHeadless" >/dev/null 2>&1 &
  local pid=$!
  sleep "$2"
  local a b
  a=$(ticks $pid)
  sleep 10
  b=$(ticks $pid)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  echo "$3, $renderer: $(awk -v t=$((b - a)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz / 10 * 100}') % of one core"
}
for renderer in "${renderers[@]}"; do
  measure "$work/reveal" 1 "revealing"
  measure "$work/wait" 3 "waiting for the click"
done
