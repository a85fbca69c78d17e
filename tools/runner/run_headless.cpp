// RunHeadless: one run through the player's callback entry. Every text the
// script sends is written to standard output as one line, a backslash as two
// backslashes and a line break as backslash-n, so a caller can read the texts
// back exactly.
//
//   RunHeadless                                   play the game
//   RunHeadless --replay <recording> [--check] [--out <folder>]
//
// A replay runs on the virtual clock with no display and no sound device
// unless the environment names them, feeding the recorded input in its
// frames; --check compares the recording's checkpoints with the stored files.
// A recording with screen checkpoints is drawn by the reference renderer
// (OpenGL on SDL's offscreen driver), whose pictures are the same from run to
// run; others use the dummy driver, which loads no GL.
// Exit code 0, 1 when a check failed, 2 when the recording cannot be used or
// the command line is wrong.
// Like Run, it plays the game in the folder that holds this program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "contract/exports.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/recording.h"
#include "platform/settings.h"

namespace {

void WriteText(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\\') std::fputs("\\\\", stdout);
        else if (*p == '\n') std::fputs("\\n", stdout);
        else std::fputc(*p, stdout);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Usage() {
    std::fprintf(stderr, "usage: RunHeadless [--replay <recording> [--check] [--out <folder>]]\n");
    return rv::kRunReplayUnusable;
}

// Whether the recording has screen checkpoints; one that cannot be read has
// none here (the player reports it).
bool HoldsScreens(const std::string& path) {
    rv::platform::Recording recording;
    std::string error;
    if (!rv::platform::ReadRecording(path, &recording, &error)) return false;
    for (const rv::platform::Checkpoint& point : recording.checkpoints)
        if (point.kind == rv::platform::CheckpointKind::Screen) return true;
    return false;
}

// The replay's settings for the player and the plug-ins; false for a wrong
// command line.
bool SetUpReplay(int argc, char** argv) {
    std::string recording, output;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--replay" || arg == "--out") && i + 1 < argc) {
            (arg == "--replay" ? recording : output) = argv[++i];
        } else if (arg == "--check") {
            check = true;
        } else {
            return false;
        }
    }
    if (argc == 1) return true;
    if (recording.empty()) return false;
    setenv(rv::platform::kReplaySetting, recording.c_str(), 1);
    if (!output.empty()) setenv(rv::platform::kReplayOutSetting, output.c_str(), 1);
    if (check) setenv(rv::platform::kReplayCheckSetting, "1", 1);
    setenv("RV_VIRTUAL_CLOCK", "1", 1);
    if (!rv::platform::Setting("SDL_VIDEODRIVER")) {
        const bool screens = HoldsScreens(recording);
        setenv("SDL_VIDEODRIVER", screens ? "offscreen" : "dummy", 1);
        if (screens) setenv("RV_RENDERER", "opengl", 0);
    }
    // Nobody sees a window of these drivers: frames are drawn only for the
    // checkpoints that read them.
    const std::string driver = rv::platform::Setting("SDL_VIDEODRIVER");
    if (driver == "offscreen" || driver == "dummy") setenv(rv::platform::kDrawWhenReadSetting, "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!SetUpReplay(argc, argv)) return Usage();
    rv::platform::EnterProgramFolder();
    void* player = rv::platform::LoadLibrary("Tavoro.rvl");
    if (!player) {
        std::fprintf(stderr, "RunHeadless: Tavoro.rvl cannot be loaded\n");
        return 2;
    }
    auto run = reinterpret_cast<rv::RunCheckedExport>(rv::platform::FindExport(player, 4));
    if (!run) {
        std::fprintf(stderr, "RunHeadless: Tavoro.rvl has no export 4\n");
        return 2;
    }
    int outcome = run(rv::platform::ProgramModule(), WriteText);
    rv::platform::FreeLibrary(player);
    return outcome;
}
