// A game of three pages of text in a box on a 640 x 480 window: each click
// (or ENTER) shows the rest of a page that is still appearing, or the next
// page; a click on the last page ends it. When a page is all out the game
// saves its variables as shown<page>.dat, so a watcher from outside knows
// the screen stands still. Compiled from source by Brontal, with Window.rvl,
// Pixmoor.rvl and QnNovel.rvl.
#pragma once

#include <string>

#include "tests/support/game_folder.h"
#include "tests/tools/compiled_game.h"

namespace rv::test {

// The lines of the pages, as the source writes them (a backslash in a page
// starts a new row of the box).
inline constexpr const char* kPageLines[] = {
    "静かな夜の街を歩く。",
    "遠くで鐘が鳴っている。\\\\誰かが呼んでいるようだ。",
    "角を曲がると、小さな灯りが見えた。",
};

// The box: text cells of 37 pixels from (27, 303), 16 to a row.
inline constexpr int kBoxLeft = 24, kBoxTop = 300, kBoxRight = 616, kBoxBottom = 456;
inline constexpr int kCell = 37, kFirstCellX = kBoxLeft + 3, kFirstCellY = kBoxTop + 3;

inline std::string NovelPagesSource(const std::string& page1 = kPageLines[1]) {
    return std::string(R"(
WINDOW win;
PIXMOOR_INIT gfx;
QNNOVEL box;
int page = 0;
int frame = 0;
int shown = -1;
string pages[3];
pages[0] = ")") + kPageLines[0] + R"(";
pages[1] = ")" + page1 + R"(";
pages[2] = ")" + kPageLines[2] + R"(";

create win(640, 480);
create gfx(1);
create box;
box.ConfigDirect("NovelBackType 1\nNovelBackColor 0xC0203050\nNovelLeft )" + std::to_string(kBoxLeft) +
           R"(\nNovelTop )" + std::to_string(kBoxTop) + R"(\nNovelRight )" + std::to_string(kBoxRight) +
           R"(\nNovelBottom )" + std::to_string(kBoxBottom) + R"(", 0);
box.SetDrawSpeed(6);
box.SetText(pages[0]);
win.GetKeyDown("ENTER");
loop {
    wait 1;
    frame++;
    if (shown < page && !box.GetActive()) {
        shown = page;
        savevars "shown" + page + ".dat";
    }
    if (win.LeftClick() || win.GetKeyDown("ENTER")) {
        if (box.GetActive()) { box.Finish(); }
        else {
            page++;
            if (page >= 3) { break; }
            box.SetText(pages[page]);
        }
    }
    if (frame >= 3600) { send "frame limit"; break; }
}
send "pages " + page;
end;
)";
}

// The game in `game`, its second page as `page1`.
inline void PrepareNovelPages(GameFolder& game, const std::string& page1 = kPageLines[1]) {
    game.AddEngine();
    for (const char* plugin : {"Window.rvl", "Pixmoor.rvl", "QnNovel.rvl"}) game.AddPlugin(plugin);
    game.Write("Sorce.src", NovelPagesSource(page1));
    RunTool(game, "Brontal", {}, 0);
}

}  // namespace rv::test
