// The movie player's cost while a 640 x 480 movie plays at 30 pictures a
// second: decoding (picture and sound), scaling into the window's pixels and
// the main thread's copy, all threads together. One iteration plays one
// second of the movie on the virtual clock; the counter core_share is the
// process CPU time that second took, as a share of one core (the target is
// below 0.15), and movie_kbit_s the movie's bit rate (bench/bench_movie.h
// says what the movie shows).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_movie.h"
#include "novel/movie/movie_player.h"
#include "platform/clock.h"

namespace {

using namespace rv::movie;

constexpr int kFps = rv::bench::kBenchMovieFps;
constexpr int kSeconds = 10;

const std::vector<uint8_t>& BenchMovie() {
    static const std::vector<uint8_t> movie = test::MakeMovie(rv::bench::BenchMovieRecipe(kSeconds));
    return movie;
}

double ProcessSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Arguments: the window's client width and height.
void BM_MoviePlaying(benchmark::State& state) {
    MovieSettings settings;
    settings.width = int32_t(state.range(0));
    settings.height = int32_t(state.range(1));
    std::vector<uint32_t> window(std::size_t(settings.width) * settings.height);
    std::unique_ptr<MoviePlayer> player;
    int second = kSeconds;
    double cpu = 0;
    for (auto _ : state) {
        if (second == kSeconds) {
            state.PauseTiming();
            player.reset();
            player = std::make_unique<MoviePlayer>(BenchMovie(), settings);
            if (player->WaitLoaded() != LoadState::kReady) state.SkipWithError("the movie did not load");
            player->Play();
            second = 0;
            state.ResumeTiming();
        }
        double start = ProcessSeconds();
        uint64_t shown = 0;
        for (int frame = 0; frame < kFps; ++frame) {
            rv::platform::Sleep(frame % 3 == 2 ? 34 : 33);  // 1000 ms in 30 steps
            uint64_t number = player->Advance();
            if (number != shown) {
                player->CopyPicture(window.data(), settings.width, settings.height, settings.width * 4);
                shown = number;
            }
        }
        benchmark::DoNotOptimize(window.data());
        cpu += ProcessSeconds() - start;
        ++second;
    }
    state.counters["core_share"] = benchmark::Counter(cpu / double(state.iterations()));
    state.counters["movie_kbit_s"] = benchmark::Counter(double(BenchMovie().size()) * 8 / kSeconds / 1000);
}
BENCHMARK(BM_MoviePlaying)->Args({640, 480})->Args({800, 600})->Args({1280, 720})->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("RV_VIRTUAL_CLOCK", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
