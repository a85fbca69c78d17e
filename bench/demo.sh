#!/usr/bin/env bash
# Whole-process figures of the demo game (build/demo) in a window on an X
# server of its own (Xvfb), driven by recorded input (RV_REPLAY, on the real
# clock), with public tools:
#   bench/demo.sh [build-folder] [renderer] [runs]   (build, software, 5)
# 1. start to the first picture: process start to exit of a run that ends in
#    the first frame that draws the opening movie;
# 2. a revealing page: CPU time as % of one core over 7 s while the first
#    page comes out at the slowest text speed (chosen on the options page);
# 3. a still page: the same page, all out, waiting for the click (its
#    waiting mark blinking), over 7 s;
# 4. peak memory (maximum resident set) of that run.
set -euo pipefail
build=${1:-build}
renderer=${2:-software}
runs=${3:-5}
game=$(cd "$build/demo" && pwd)
. "$(dirname "$0")/xvfb.sh"
start_xvfb 800x600x24
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export RV_RENDERER=$renderer

# A fresh copy of the game for each run, so no save or setting carries over.
fresh() { rm -rf "$work/game"; cp -r "$game" "$work/game"; }

# Frame 0 starts the opening movie, frame 1 draws it.
printf '1 end\n' > "$work/first.rvr"
# A click skips the movie (the title page opens in frame 31); then Options,
# the slowest speed, back, Start: the first page comes out from about 3 s on
# for about 10 s, then waits for the click.
cat > "$work/page.rvr" <<'EOF'
0 motion 400 453
10 press left
11 release left
61 press left
62 release left
91 motion 200 190
101 press left
102 release left
121 motion 400 535
131 press left
132 release left
141 motion 400 326
151 press left
152 release left
161 motion 600 300
1530 end
EOF

summary() { sort -n | awk '{a[NR]=$1} END {printf "min %s  median %s  max %s", a[1], a[int((NR+1)/2)], a[NR]}'; }
percent() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN {printf "%.2f", t / hz / s * 100}'; }

start=()
for _ in $(seq "$runs"); do
  fresh
  t0=$(date +%s%N)
  RV_REPLAY="$work/first.rvr" "$work/game/Run" >/dev/null 2>&1
  t1=$(date +%s%N)
  start+=("$(awk -v d=$((t1 - t0)) 'BEGIN {printf "%.1f", d / 1e6}')")
done

revealing=()
still=()
peak=()
for _ in $(seq "$runs"); do
  fresh
  RV_REPLAY="$work/page.rvr" "$work/game/Run" >/dev/null 2>&1 &
  pid=$!
  sleep 4
  a=$(ticks $pid)
  sleep 7
  b=$(ticks $pid)
  sleep 4.5
  c=$(ticks $pid)
  sleep 7
  d=$(ticks $pid)
  peak+=("$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")")
  revealing+=("$(percent $((b - a)) 7)")
  still+=("$(percent $((d - c)) 7)")
  wait $pid 2>/dev/null || true
done

echo "demo, $renderer renderer, $runs runs (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
echo "  start to the first picture (ms):   $(printf '%s\n' "${start[@]}" | summary)"
echo "  revealing page (% of a core):      $(printf '%s\n' "${revealing[@]}" | summary)"
echo "  still page (% of a core):          $(printf '%s\n' "${still[@]}" | summary)"
echo "  peak memory (MiB):                 $(printf '%s\n' "${peak[@]}" | summary)"
