// What music playing costs, as a whole-process comparison: the headless
// runner plays a game whose script waits real frames, once without sound,
// once with the mixer open and silent, and once with music of each format
// playing. Each game runs for 2 s and for 2 + N s; the difference of the two
// runs' CPU times (user + system) over the difference of their wall times is
// the steady cost, without start-up and loading (the MIDI synthesiser loads
// its 6 MB sound font). Prints it as a share of one core (median of three
// pairs), and the music's own share: the difference to the silent mixer.
//   build/bench/sound_cost_bench [N]       (default 8)
// Uses SDL's dummy audio driver, which mixes in real time; sox makes the
// compressed files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sound/test_sounds.h"
#include "tools/script_builder/script_builder.h"

namespace {

namespace fs = std::filesystem;
using rv::script::Int;
using rv::script::ScriptBuilder;

constexpr int32_t kSonvik = 1, kSoundManage = 100, kSound = 101, kLoad = 102;

struct Case {
    std::string name;  // shown
    bool mixer;        // a SoundManage exists
    std::string file;  // music of dat/Wav played on channel 0, or none
};

void MakeGame(const fs::path& folder, const Case& c, int seconds) {
    const fs::path bin = RV_BIN_DIR;
    fs::create_directories(folder / "PlugIn");
    fs::copy_file(bin / "RunHeadless", folder / "RunHeadless");
    for (const char* lib : {"Tavoro.rvl", "Hubrel.rvl", "libplatform.so"}) fs::create_symlink(bin / lib, folder / lib);
    fs::create_symlink(bin / "PlugIn" / "Sonvik.rvl", folder / "PlugIn" / "Sonvik.rvl");
    ScriptBuilder s;
    if (c.mixer) {
        int32_t manager = s.AddObjectSlot(), sound = s.AddObjectSlot();
        s.Do(s.Create(manager, kSonvik, kSoundManage, 1));
        s.Do(s.Create(sound, kSonvik, kSound, 2));
        if (!c.file.empty()) s.Do(s.MethodCall(sound, kLoad, {Int(0), s.Str(c.file)}));
    }
    s.Wait(Int(60 * seconds));
    s.WriteFile((folder / "Sorce.rvs").string());
}

struct Usage {
    double cpu = 0, wall = 0;
};

Usage RunOnce(const fs::path& folder) {
    std::string program = (folder / "RunHeadless").string();
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=/tmp"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    Usage u;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) return u;
    int status = 0;
    rusage r{};
    wait4(pid, &status, 0, &r);
    u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    u.cpu = double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return u;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kShort = 2;
    int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    fs::path work = fs::temp_directory_path() / ("rv-sound-cost-" + std::to_string(getpid()));
    fs::path wav = work / "sounds";
    fs::create_directories(wav);
    // Half a minute of each, so that nothing loops within the measurement
    // but the WAV pattern; a MIDI song of chords.
    const double length = 30;
    bool sox = rv::test::Sox({"-n", "-r", "44100", "-c", "2", (wav / "music.ogg").string(), "synth", "30", "pinknoise",
                              "vol", "0.3"}) &&
               rv::test::Sox({"-n", "-r", "44100", "-c", "2", (wav / "music.mp3").string(), "synth", "30", "pinknoise",
                              "vol", "0.3"}) &&
               rv::test::Sox({"-n", "-r", "44100", "-c", "2", (wav / "music.flac").string(), "synth", "30",
                              "pinknoise", "vol", "0.3"});
    if (!sox) std::fprintf(stderr, "sox is missing: only WAV and MIDI are measured\n");
    {
        std::vector<uint8_t> bytes = rv::test::WaveBytes(rv::test::kMusic.Make());
        std::ofstream(wav / "music.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::vector<int> notes;
        for (int i = 0; i < int(length * 4); ++i) notes.push_back(48 + (i * 7) % 36);
        bytes = rv::test::MidiBytes(notes, 120);
        std::ofstream(wav / "music.mid", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<Case> cases = {{"no sound", false, ""}, {"mixer open, silent", true, ""}, {"WAV music", true, "music.wav"},
                               {"MIDI music", true, "music.mid"}};
    if (sox) {
        cases.push_back({"Ogg Vorbis music", true, "music.ogg"});
        cases.push_back({"MP3 music", true, "music.mp3"});
        cases.push_back({"FLAC music", true, "music.flac"});
    }
    std::printf("steady cost over %d s of frames at 60 per second, median of 3; share of one core:\n", seconds);
    double silent = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fs::path folders[2];
        for (int k = 0; k < 2; ++k) {
            folders[k] = work / ("game" + std::to_string(i) + (k ? "-long" : "-short"));
            MakeGame(folders[k], cases[i], k ? kShort + seconds : kShort);
            fs::create_directories(folders[k] / "dat");
            fs::create_directory_symlink(wav, folders[k] / "dat" / "Wav");
        }
        std::vector<double> shares;
        for (int run = 0; run < 3; ++run) {
            Usage shortRun = RunOnce(folders[0]), longRun = RunOnce(folders[1]);
            double wall = longRun.wall - shortRun.wall;
            shares.push_back(wall > 0 ? 100 * (longRun.cpu - shortRun.cpu) / wall : 0);
        }
        std::sort(shares.begin(), shares.end());
        double share = shares[1];
        if (cases[i].name == "mixer open, silent") silent = share;
        std::printf("  %-20s %6.2f %%", cases[i].name.c_str(), share);
        if (!cases[i].file.empty()) std::printf("   music itself %+.2f %%", share - silent);
        std::printf("\n");
    }
    fs::remove_all(work);
    return 0;
}
