#!/usr/bin/env bash
# Whole-process figures of the engine's start and idle cost, with public tools.
#   bench/startup.sh [build-folder]      (default: build)
# 1. start: a run of RunHeadless whose script ends in its first frame (virtual
#    clock, so the frame does not wait): process start to exit, 20 runs; once
#    with only the test probe as plug-in, once with every plug-in of the build.
# 2. idle: runs whose script waits 60 and 660 frames (1 s and 11 s at 60
#    frames per second, real clock, no window); the difference of their CPU
#    times is what the pacing loop itself costs over 10 s of waiting.
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

word() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
# A code record: marker 1, opcode, operand A (kind 0, value), operand B, extra.
record() { printf "\\x01\\x00\\x$(printf %02x "$1")\\x00"; word 0; word "$2"; word 0; word 0; word 0; }

make_game() {  # folder, plug-ins ("probe" or "all"), then the body records
  local dir=$1 plugins=$2; shift 2
  mkdir -p "$dir/PlugIn"
  cp "$bin/RunHeadless" "$dir/"
  ln -s "$bin/Tavoro.rvl" "$bin/Hubrel.rvl" "$bin/libplatform.so" "$dir/"
  # A run needs at least one plug-in: the test probe.
  ln -s "$bin/../tests/plugins/probe_plugin.rvl" "$dir/PlugIn/"
  if [ "$plugins" = all ]; then
    for p in "$bin"/PlugIn/*.rvl; do [ -e "$p" ] && ln -s "$p" "$dir/PlugIn/"; done
  fi
  { for i in 1 2 3 4 5 6 7; do word 0; done; "$@"; } > "$dir/Sorce.rvs"
}

make_game "$work/start" probe record 12 0
make_game "$work/start-all" all record 12 0
make_game "$work/idle60" probe eval 'record 0 60; record 12 0'
make_game "$work/idle660" probe eval 'record 0 660; record 12 0'

for game in start start-all; do
  echo "$game: process start to first frame and exit (20 runs, ms):"
  times=()
  for i in $(seq 20); do
    t0=$(date +%s%N)
    RV_VIRTUAL_CLOCK=1 SDL_VIDEODRIVER=dummy "$work/$game/RunHeadless" >/dev/null
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "  min %.2f  median %.2f  max %.2f\n", a[1]/1000, a[int((NR+1)/2)]/1000, a[NR]/1000}'
done

echo "idle: waiting 60 and 660 frames (real clock):"
TIMEFORMAT="  wall %R s  user %U s  sys %S s"
for game in idle60 idle660; do
  echo " $game"
  time SDL_VIDEODRIVER=dummy "$work/$game/RunHeadless" >/dev/null
done
