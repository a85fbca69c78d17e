// Lays out a game folder with a novel page: an 800 x 600 background picture
// (a QNIMAGE), a half-transparent text box and a page of 63 Japanese
// characters revealed at speed 60, with a waiting mark.
//   novel_page_game <folder> <bin folder> reveal|wait [frames]
// reveal: the text appears character by character (805 frames) and the run
//   goes on waiting for a click;
// wait: the whole text at once (Finish), then waiting for a click.
// Either ends at a click or after `frames` frames (default 1800).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_game_folder.h"
#include "bench/bench_pictures.h"
#include "bench/bench_script.h"
#include "novel/method_ids.h"
#include "platform/text.h"
#include "tools/script_builder/script_builder.h"

namespace fs = std::filesystem;
using rv::script::Int;
using rv::script::ScriptBuilder;
namespace novel = rv::novel;

namespace {

using rv::bench::Background;
using rv::bench::SavePicture;

// Four 64 x 64 cells: a triangle pointing down that sinks a little each cell.
uint32_t WaitMark(int x, int y, int, int) {
    const int cell = x / 64, cx = x % 64 - 32, cy = y - 20 - 4 * cell;
    const bool inside = cy >= 0 && cy < 16 && cx > -16 + cy && cx < 16 - cy;
    return inside ? 0xFFFFFFFFu : 0u;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: novel_page_game <folder> <bin> reveal|wait [frames]\n");
        return 2;
    }
    const fs::path folder = argv[1], bin = argv[2];
    const std::string mode = argv[3];
    const int32_t frames = argc > 4 ? std::atoi(argv[4]) : 1800;
    rv::bench::LayOutGameFolder(folder, bin, {"Window.rvl", "Pixmoor.rvl", "QnNovel.rvl"});
    fs::create_directories(folder / "dat" / "Img");
    fs::create_directories(folder / "dat" / "ini");
    if (!SavePicture((folder / "dat/Img/bg.png").string(), 800, 600, Background) ||
        !SavePicture((folder / "dat/Img/wait.png").string(), 256, 64, WaitMark))
        return 1;
    FILE* settings = std::fopen((folder / "dat/ini/box.ini").c_str(), "wb");
    if (!settings) return 1;
    std::fputs("NovelBackType=1\r\nNovelBackColor=0x80000000\r\nNovelWaitImage=wait.png\r\n"
               "NovelLeft=40\r\nNovelTop=420\r\nNovelRight=760\r\nNovelBottom=570\r\n",
               settings);
    std::fclose(settings);

    // Plug-in positions: Window.rvl 1, QnNovel.rvl 2, Pixmoor.rvl 3.
    ScriptBuilder s;
    const int32_t window = s.AddObjectSlot(), graphics = s.AddObjectSlot(), background = s.AddObjectSlot(),
                  box = s.AddObjectSlot();
    rv::script::Variable count = s.AddInteger();
    s.Do(s.Create(window, 1, 100, 1, {Int(800), Int(600)}));
    s.Do(s.Create(graphics, 3, 100, 2, {Int(1)}));
    s.Do(s.Create(background, 2, novel::kImageClass, 3));
    s.Do(s.MethodCall(background, novel::kConfigDirect, {s.Str("ImageName bg.png\nImageAlpha 255"), Int(0)}));
    s.Do(s.Create(box, 2, novel::kNovelClass, 4));
    s.Do(s.MethodCall(box, novel::kConfig, {s.Str("box.ini"), Int(0)}));
    const std::string text = rv::platform::Utf8ToCp932(
        "春の夜、静かな街を歩いていると、どこからか懐かしい歌が聞こえてきた。"
        "足を止めて耳を澄ますと、それは幼い頃の、母の子守唄だった。");
    s.Do(s.MethodCall(box, novel::kSetText, {s.Str(text)}));
    if (mode == "wait") s.Do(s.MethodCall(box, novel::kFinish));
    s.Send(s.Str("ready"));
    rv::bench::LoopUntilClickOrFrames(s, window, count, frames);
    return s.WriteFile((folder / "Sorce.rvs").string()) ? 0 : 1;
}
