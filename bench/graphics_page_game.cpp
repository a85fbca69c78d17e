// Lays out a game folder that shows a still page: an 800 x 600 background,
// two character pictures with soft edges and a half-transparent box, drawn
// by the test plug-in PictureProbe through the graphics plug-in.
//   graphics_page_game <folder> <bin folder> <probe plug-in> still|first|window [frames]
// still: waits for a click (or `frames` frames, default 600) and ends;
// first: ends in the frame after the one that first shows the page;
// window: as still, with the window only (no graphics), for comparison;
// modes: full screen for `frames` frames, then windowed as long, then ends,
// sending the windowed flag after each change.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_pictures.h"
#include "bench/bench_script.h"
#include "tools/script_builder/script_builder.h"

namespace fs = std::filesystem;
using rv::script::Int;
using rv::script::ScriptBuilder;

namespace {

using rv::bench::Background;
using rv::bench::SavePicture;

// An oval figure with a soft edge, in one colour of its own.
uint32_t Figure(int x, int y, int w, int h, uint32_t colour) {
    const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
    const double d = std::sqrt(dx * dx + dy * dy);
    const double alpha = d < 0.9 ? 1.0 : d < 1.0 ? (1.0 - d) * 10.0 : 0.0;
    return uint32_t(alpha * 255.0) << 24 | colour;
}
uint32_t FigureA(int x, int y, int w, int h) { return Figure(x, y, w, h, 0xE0A070u); }
uint32_t FigureB(int x, int y, int w, int h) { return Figure(x, y, w, h, 0x70A0E0u); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: graphics_page_game <folder> <bin> <probe plug-in> still|first [frames]\n");
        return 2;
    }
    const fs::path folder = argv[1], bin = argv[2], probe = argv[3];
    const std::string mode = argv[4];
    const int32_t frames = argc > 5 ? std::atoi(argv[5]) : 600;
    fs::create_directories(folder / "PlugIn");
    fs::create_directories(folder / "dat" / "Img");
    for (const char* file : {"Tavoro.rvl", "Hubrel.rvl", "libplatform.so"}) {
        fs::remove(folder / file);
        fs::create_symlink(bin / file, folder / file);
    }
    fs::copy_file(bin / "RunHeadless", folder / "RunHeadless", fs::copy_options::overwrite_existing);
    for (const char* file : {"Window.rvl", "Pixmoor.rvl"}) {
        fs::remove(folder / "PlugIn" / file);
        fs::create_symlink(bin / "PlugIn" / file, folder / "PlugIn" / file);
    }
    fs::remove(folder / "PlugIn" / "PictureProbe.rvl");
    fs::create_symlink(probe, folder / "PlugIn" / "PictureProbe.rvl");
    if (!SavePicture((folder / "dat/Img/bg.png").string(), 800, 600, Background) ||
        !SavePicture((folder / "dat/Img/a.png").string(), 240, 400, FigureA) ||
        !SavePicture((folder / "dat/Img/b.png").string(), 240, 400, FigureB))
        return 1;

    // Plug-in positions: Window.rvl 1, Pixmoor.rvl 2, PictureProbe.rvl 3.
    ScriptBuilder s;
    const int32_t window = s.AddObjectSlot(), graphics = s.AddObjectSlot(), scene = s.AddObjectSlot();
    rv::script::Variable count = s.AddInteger();
    s.Do(s.Create(window, 1, 100, 1, {Int(800), Int(600)}));
    if (mode != "window") {
        s.Do(s.Create(graphics, 2, 100, 2, {Int(1)}));
        s.Do(s.Create(scene, 3, 100, 3));
        s.Do(s.MethodCall(scene, 1, {s.Str("bg.png"), Int(0), Int(0)}));
        s.Do(s.MethodCall(scene, 1, {s.Str("a.png"), Int(80), Int(120)}));
        s.Do(s.MethodCall(scene, 1, {s.Str("b.png"), Int(480), Int(100)}));
        s.Do(s.MethodCall(scene, 2, {Int(40), Int(420), Int(720), Int(150), Int(int32_t(0x80000040u))}));
    }
    s.Send(s.Str("ready"));
    if (mode == "first") {
        s.Wait(Int(1));
        s.EndRun();
    } else if (mode == "modes") {
        s.Send(s.MethodCall(graphics, 100, {Int(0)}));  // ScreenMode
        s.Wait(Int(frames));
        s.Send(s.MethodCall(graphics, 100, {Int(1)}));
        s.Wait(Int(frames));
        s.EndRun();
    } else {
        rv::bench::LoopUntilClickOrFrames(s, window, count, frames);
    }
    return s.WriteFile((folder / "Sorce.rvs").string()) ? 0 : 1;
}
