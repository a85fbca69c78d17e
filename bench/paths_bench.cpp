// Name lookups in a game folder of 5,000 files: the exact name, and the same
// name in another letter case, which needs the folder's listing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

class BigFolder {
public:
    BigFolder() {
        old_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("rv-paths-bench-" + std::to_string(getpid()));
        fs::create_directories(root_ / "dat" / "Img");
        for (int i = 0; i < 5000; ++i) std::ofstream(root_ / "dat" / "Img" / ("Picture" + std::to_string(i) + ".png"));
        // Game data was written long before the game runs.
        auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
        for (const fs::path& p : {root_, root_ / "dat", root_ / "dat" / "Img"}) fs::last_write_time(p, old);
        fs::current_path(root_);
    }
    ~BigFolder() {
        fs::current_path(old_);
        fs::remove_all(root_);
    }

private:
    fs::path old_, root_;
};

void Lookup(benchmark::State& state, const char* name) {
    BigFolder folder;
    std::string path;
    for (auto _ : state) {
        bool found = rv::platform::ResolveGamePath(name, &path);
        benchmark::DoNotOptimize(found);
    }
    if (path != "dat/Img/Picture4321.png") state.SkipWithError("the lookup found another file");
}

void BM_ExactCase(benchmark::State& state) { Lookup(state, "dat\\Img\\Picture4321.png"); }
void BM_OtherCase(benchmark::State& state) { Lookup(state, "DAT\\IMG\\PICTURE4321.PNG"); }

}  // namespace

BENCHMARK(BM_ExactCase);
BENCHMARK(BM_OtherCase);
BENCHMARK_MAIN();
