#!/usr/bin/env bash
# Replay speed, as a whole process: RunHeadless --replay of a recorded play,
# five runs, wall and CPU time of each.
#   bench/replay.sh [build-folder] [game-folder recording]
# Without a game, a generated one is used: an 800 x 600 window with the
# graphics plug-in, a background picture and a text box whose pages of text
# appear character by character, a click every 150 frames for the next page,
# over 3,000 frames. It is replayed twice: with a screen checkpoint every 500
# frames (drawn by the reference renderer, OpenGL offscreen) and without
# checkpoints (the dummy video driver and the software renderer).
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 24-bit BMP of one colour (little-endian header words).
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
solid_bmp() {  # width height grey-level-in-octal
  local size=$(($1 * $2 * 3))
  { printf 'BM'; le32 $((54 + size)); le32 0; le32 54; le32 40; le32 "$1"; le32 "$2"; printf '\x01\x00\x18\x00'
    le32 0; le32 "$size"; le32 2835; le32 2835; le32 0; le32 0
    head -c "$size" /dev/zero | tr '\0' "\\$3"; }
}

replay() {  # label recording
  echo "$1: $(grep -c . "$2") lines, $(awk '$2 == "end" {print $1}' "$2") frames (5 runs):"
  local walls=() cpus=()
  for i in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -f '%U %S' -o "$work/time" "$game/RunHeadless" --replay "$2" --out "$work/out" >/dev/null
    t1=$(date +%s%N)
    walls+=($(( (t1 - t0) / 1000000 )))
    cpus+=($(awk '{printf "%d", ($1 + $2) * 1000}' "$work/time"))
  done
  for kind in wall cpu; do
    local -n list=${kind}s
    printf '%s\n' "${list[@]}" | sort -n |
      awk -v k="$kind" '{a[NR]=$1} END {printf "  %-4s min %.2f  median %.2f  max %.2f s\n", k, a[1]/1000, a[int((NR+1)/2)]/1000, a[NR]/1000}'
  done
}

if [ $# -ge 3 ]; then
  game=$(cd "$2" && pwd)
  cp "$bin/RunHeadless" "$game/"
  replay "replay" "$(realpath "$3")"
  exit 0
fi

game=$work/game
mkdir -p "$game/PlugIn" "$game/dat/Img"
ln -s "$bin/Tavoro.rvl" "$bin/Hubrel.rvl" "$bin/libplatform.so" "$game/"
for p in Window Pixmoor QnNovel; do ln -s "$bin/PlugIn/$p.rvl" "$game/PlugIn/"; done
cp "$bin/RunHeadless" "$game/"
solid_bmp 800 600 140 > "$game/dat/Img/back.bmp"
cat > "$game/Sorce.src" <<'SRC'
WINDOW win;
PIXMOOR_INIT gfx;
QNIMAGE back;
QNNOVEL box;
int page = 0;
string pages[4];
pages[0] = "静かな夜の街を歩く。遠くで鐘が鳴っている。";
pages[1] = "誰かが呼んでいるようだ。\\振り返っても、誰もいない。";
pages[2] = "角を曲がると、小さな灯りが見えた。";
pages[3] = "扉を開けると、暖かい空気が流れてきた。";
create win(800, 600);
create gfx(1);
create back;
back.ConfigDirect("ImageName back.bmp\nImageAlpha 255", 0);
create box;
box.ConfigDirect("NovelBackType 1\nNovelBackColor 0xC0203050\nNovelLeft 40\nNovelTop 400\nNovelRight 760\nNovelBottom 570", 0);
box.SetDrawSpeed(20);
box.SetText(pages[0]);
loop {
    wait 1;
    if (win.LeftClick()) {
        if (box.GetActive()) { box.Finish(); }
        else { page++; box.SetText(pages[page % 4]); }
    }
    if (win.GetKeyDown("ENTER")) { break; }
}
end;
SRC
(cd "$game" && "$bin/Brontal")
{
  echo "0 focus in"
  echo "1 motion 400 500"
  for ((f = 150; f < 3000; f += 150)); do echo "$f press left"; echo "$((f + 4)) release left"; done
  echo "3000 end"
} > "$work/plain.rvr"
{ cat "$work/plain.rvr"; for ((f = 500; f <= 3000; f += 500)); do echo "$f screen s$f"; done; } > "$work/screens.rvr"

replay "with screens (offscreen OpenGL)" "$work/screens.rvr"
replay "without checkpoints (dummy driver, software)" "$work/plain.rvr"
