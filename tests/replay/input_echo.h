// A game that says what it sees of the mouse and the keys: in each frame it
// sends "<frame> <what>" for a left click (with the cursor), a right click, a
// wheel turn and the A key, and ends after ENTER (or 30 s of frames). Its
// frame counter is the player's frame number. Compiled from source by
// Brontal, with Window.rvl as its only plug-in.
#pragma once

#include <string>
#include <vector>

#include "tests/support/game_folder.h"
#include "tests/tools/compiled_game.h"

namespace rv::test {

inline constexpr const char* kInputEchoSource = R"(
WINDOW win;
int frame = 0;
int clicks = 0;
string last = "none";
create win(320, 240);
win.GetKeyDown("A");          // watched from the start, so the first press counts
win.GetKeyDown("ENTER");
loop {
    wait 1;
    frame++;
    if (win.LeftClick()) {
        clicks++;
        last = "" + win.CursorX() + "," + win.CursorY();
        send "" + frame + " click " + last;
    }
    if (win.RightClick()) { send "" + frame + " right"; }
    if (win.CursorZ() != 0) { send "" + frame + " wheel " + win.CursorZ(); }
    if (win.GetKeyDown("A")) { send "" + frame + " key A"; }
    if (win.GetKeyDown("ENTER")) { send "" + frame + " enter"; break; }
    if (frame >= 1800) { send "frame limit"; break; }
}
send "" + frame + " clicks " + clicks;
end;
)";

// The game in `game`: engine, Window.rvl and the compiled script.
inline void PrepareInputEcho(GameFolder& game) {
    game.AddEngine();
    game.AddPlugin("Window.rvl");
    game.Write("Sorce.src", kInputEchoSource);
    RunTool(game, "Brontal", {}, 0);
}

}  // namespace rv::test
