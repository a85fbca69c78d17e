// Lays out a game folder in which a QNFLASH shows a 640 x 480 movie at 30
// pictures a second (bench/bench_movie.h), fully opaque, in a 640 x 480
// window:
//   movie_page_game <folder> <bin folder> play|hidden|still [seconds]
// play: the movie, `seconds` long (default 14), plays through;
// hidden: the same, with the object hidden: the movie is decoded, scaled and
//   uploaded into its canvas, but the screen does not change;
// still: the same movie is stopped as soon as it has loaded, so its first
//   picture stays on the screen and nothing is decoded, copied or uploaded.
// Either ends at a click or once the movie's time is over.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_game_folder.h"
#include "bench/bench_movie.h"
#include "bench/bench_script.h"
#include "novel/method_ids.h"
#include "tools/script_builder/script_builder.h"

namespace fs = std::filesystem;
using rv::script::Int;
using rv::script::ScriptBuilder;
namespace novel = rv::novel;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: movie_page_game <folder> <bin> play|hidden|still [seconds]\n");
        return 2;
    }
    const fs::path folder = argv[1], bin = argv[2];
    const std::string mode = argv[3];
    if (mode != "play" && mode != "hidden" && mode != "still") return 2;
    const int seconds = argc > 4 ? std::atoi(argv[4]) : 14;
    rv::bench::LayOutGameFolder(folder, bin, {"Window.rvl", "Pixmoor.rvl", "QnNovel.rvl"});
    fs::create_directories(folder / "dat" / "SWF");
    const std::vector<uint8_t> movie = rv::movie::test::MakeMovie(rv::bench::BenchMovieRecipe(seconds));
    if (movie.empty()) return 1;
    std::ofstream file(folder / "dat/SWF/bench.mp4", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    if (!file.flush()) return 1;

    // Plug-in positions: Window.rvl 1, QnNovel.rvl 2, Pixmoor.rvl 3.
    ScriptBuilder s;
    const int32_t window = s.AddObjectSlot(), graphics = s.AddObjectSlot(), flash = s.AddObjectSlot();
    rv::script::Variable count = s.AddInteger();
    s.Do(s.Create(window, 1, 100, 1, {Int(640), Int(480)}));
    s.Do(s.Create(graphics, 3, 100, 2, {Int(1)}));
    s.Do(s.Create(flash, 2, novel::kMovieClass, 3));
    s.Do(s.MethodCall(flash, novel::kSetAlpha, {Int(255), Int(0)}));
    s.Do(s.MethodCall(flash, novel::kSetImage, {s.Str("bench.mp4")}));
    if (mode == "still") s.Do(s.MethodCall(flash, novel::kStopMove));
    if (mode == "hidden") s.Do(s.MethodCall(flash, novel::kHide));
    s.Send(s.Str("ready"));
    rv::bench::LoopUntilClickOrFrames(s, window, count, seconds * 60);
    return s.WriteFile((folder / "Sorce.rvs").string()) ? 0 : 1;
}
