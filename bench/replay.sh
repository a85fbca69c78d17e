#!/usr/bin/env bash
# Replay speed, as a whole process: RunHeadless --replay of a recorded play,
# five runs, wall time of each.
#   bench/replay.sh [build-folder] [game-folder recording]
# Without a game, a generated one is used: a script that reads the cursor, the
# buttons and two keys every frame, and a recording of 3,000 frames with a
# motion in every frame, a click every 30 frames and a key every 100.
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -ge 3 ]; then
  game=$(cd "$2" && pwd)
  recording=$(realpath "$3")
else
  game=$work/game
  mkdir -p "$game/PlugIn"
  ln -s "$bin/Tavoro.rvl" "$bin/Hubrel.rvl" "$bin/libplatform.so" "$game/"
  ln -s "$bin/PlugIn/Window.rvl" "$game/PlugIn/"
  cat > "$game/Sorce.src" <<'SRC'
WINDOW win;
int frame;
int seen;
create win(800, 600);
win.GetKey("SPACE");
loop {
    wait 1;
    frame++;
    seen += win.CursorX() + win.CursorY() + win.LeftClick() + win.GetKeyDown("SPACE");
    if (win.GetKeyDown("ENTER")) { break; }
}
end;
SRC
  (cd "$game" && "$bin/Brontal")
  recording=$work/play.rvr
  {
    echo "0 focus in"
    for ((f = 1; f < 3000; f++)); do
      echo "$f motion $((f % 800)) $((f % 600))"
      if ((f % 30 == 0)); then echo "$f press left"; echo "$f release left"; fi
      if ((f % 100 == 0)); then echo "$f key down Space"; fi
      if ((f % 100 == 5)); then echo "$f key up Space"; fi
    done
    echo "3000 end"
  } > "$recording"
fi
cp "$bin/RunHeadless" "$game/"

frames=$(awk '$2 == "end" {print $1}' "$recording")
echo "replay of $(wc -l < "$recording") lines, ${frames:-?} frames (5 runs, s):"
times=()
for i in 1 2 3 4 5; do
  t0=$(date +%s%N)
  "$game/RunHeadless" --replay "$recording" --out "$work/out" >/dev/null
  t1=$(date +%s%N)
  times+=($(( (t1 - t0) / 1000000 )))
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "  min %.2f  median %.2f  max %.2f\n", a[1]/1000, a[int((NR+1)/2)]/1000, a[NR]/1000}'
