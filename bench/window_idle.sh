#!/usr/bin/env bash
# Whole-process figures of the demo waiting on its title page in a window on
# an X server of its own (Xvfb), with public tools only.
#   bench/window_idle.sh [build-folder] [runs] [seconds]   (build, 3, 20)
# Each run starts the demo's Run, lets it settle for 3 s, then reads the CPU
# time it used over the next `seconds` (/proc/PID/schedstat, nanoseconds) and
# its peak resident memory (VmHWM) at the end, and ends it.
set -euo pipefail
build=${1:-build}
runs=${2:-3}
seconds=${3:-20}
bin=$(cd "$build/demo" && pwd)
[ -x "$bin/Run" ] && [ -f "$bin/Sorce.rvs" ] || { echo "no demo in $bin" >&2; exit 1; }

work=$(mktemp -d)
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -n1 "$work/display")

cpu=()
peak=()
for _ in $(seq "$runs"); do
  (cd "$bin" && DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} exec ./Run >/dev/null 2>&1) &
  run=$!
  sleep 3
  t0=$(cut -d' ' -f1 "/proc/$run/schedstat")
  sleep "$seconds"
  t1=$(cut -d' ' -f1 "/proc/$run/schedstat")
  peak+=("$(awk '/VmHWM/ {print $2}' "/proc/$run/status")")
  cpu+=("$(awk -v a="$t0" -v b="$t1" -v s="$seconds" 'BEGIN {printf "%.3f", (b - a) / (s * 1e7)}')")
  kill "$run"
  wait "$run" 2>/dev/null || true
done

summary() { sort -n | awk '{a[NR]=$1} END {printf "min %s  median %s  max %s", a[1], a[int((NR+1)/2)], a[NR]}'; }
echo "demo waiting, $runs runs of $seconds s:"
echo "  CPU (% of a core):   $(printf '%s\n' "${cpu[@]}" | summary)"
echo "  peak memory (KiB):   $(printf '%s\n' "${peak[@]}" | summary)"
