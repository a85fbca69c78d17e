// How soon an effect started by Play is mixed: Sonvik.rvl is loaded as the
// player loads it, an effect is played again and again, and a watcher on the
// mixer's final stream notes when its first sample is mixed. The time from
// the call to that buffer is the iteration's time (longest_ms the worst of
// a run); the buffer's first sample is heard when the buffer before it has
// played out, at most buffer_ms later, plus what the device itself queues.
// Runs with SDL's dummy audio driver, which paces buffers in real time.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "contract/exports.h"
#include "contract/script_object.h"
#include "platform/library.h"
#include "tests/sound/test_sounds.h"
#include "tests/support/fake_host.h"
#include "tests/support/values.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double kBufferMilliseconds = 512 * 1000.0 / 44100;

std::atomic<int64_t> heardAt{0};  // Clock ticks when the effect was first mixed

void SDLCALL Watch(int, void* stream, int length, void*) {
    if (heardAt.load() != 0) return;
    const auto* samples = static_cast<const int16_t*>(stream);
    for (int i = 0; i < length / 2; ++i) {
        if (samples[i] != 0) {
            heardAt.store(Clock::now().time_since_epoch().count());
            return;
        }
    }
}

int32_t Call(rv::ScriptObject& object, int32_t method, rv::test::Args args = {}) {
    rv::Value result;
    return object.CallMethod(&result, method, &args)->integer;
}

void BM_EffectLatency(benchmark::State& state) {
    fs::path folder = fs::temp_directory_path() / ("rv-sound-latency-" + std::to_string(getpid()));
    fs::create_directories(folder / "dat" / "Wav");
    fs::current_path(folder);
    {
        // 20 ms at a constant level: non-zero from its first sample.
        std::vector<uint8_t> click = rv::test::WaveBytes(rv::test::Samples(2 * 882, 8000));
        FILE* f = std::fopen("dat/Wav/click.wav", "wb");
        std::fwrite(click.data(), 1, click.size(), f);
        std::fclose(f);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    void* library = rv::platform::LoadLibrary(RV_BIN_DIR "/PlugIn/Sonvik.rvl");
    auto setHost = reinterpret_cast<rv::SetHostExport>(rv::platform::FindExport(library, 1));
    auto create = reinterpret_cast<rv::CreateObjectExport>(rv::platform::FindExport(library, 4));
    if (!setHost || !create) {
        state.SkipWithError("Sonvik.rvl not found");
        return;
    }
    rv::test::FakeHost host;
    setHost(&host);
    rv::test::Args none;
    rv::ScriptObject* manager = create(100, &none);
    rv::ScriptObject* sound = create(101, &none);
    if (Call(*sound, 102, {rv::test::Int(1), rv::test::Str("click.wav")}) != 1) {
        state.SkipWithError("the effect did not load");
        return;
    }
    Mix_RegisterEffect(MIX_CHANNEL_POST, Watch, nullptr, nullptr);
    double longest = 0;
    for (auto _ : state) {
        while (Call(*sound, 105) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Calls come at random places between two buffers, as a script's do.
        std::this_thread::sleep_for(std::chrono::microseconds(rand() % 12000));
        heardAt.store(0);
        int64_t start = Clock::now().time_since_epoch().count();
        Call(*sound, 103);
        while (heardAt.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        double seconds = double(heardAt.load() - start) * Clock::period::num / Clock::period::den;
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["buffer_ms"] = kBufferMilliseconds;
    state.counters["longest_ms"] = longest * 1000;
    Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
    sound->ReleaseResources();
    delete sound;
    delete manager;
    setHost(nullptr);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
}
BENCHMARK(BM_EffectLatency)->UseManualTime()->Iterations(100)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
