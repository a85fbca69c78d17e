#!/usr/bin/env bash
# Whole-process figure of the layout plug-in under a real X display (Xvfb):
#   bench/layout_page.sh [build-folder]      (default: build)
# A title page built from a layout file (background, a fading logo, two
# buttons with hover effects and click areas) waiting with the cursor off its
# buttons: CPU time over 10 s after 3 s of settling, as % of one core, on the
# GL and the software renderer.
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x1024x24

"$build/bench/layout_page_game" "$work/game" "$bin" 1200

for renderer in opengl software; do
  RV_RENDERER=$renderer "$work/game/RunHeadless" >/dev/null 2>&1 &
  pid=$!
  sleep 3
  a=$(ticks $pid)
  sleep 10
  b=$(ticks $pid)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  echo "still title page, $renderer: $(awk -v t=$((b - a)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz / 10 * 100}') % of one core"
done
