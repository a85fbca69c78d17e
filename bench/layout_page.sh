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
work=$(mktemp -d)
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
sleep 0.5

"$build/bench/layout_page_game" "$work/game" "$bin" 1200

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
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
