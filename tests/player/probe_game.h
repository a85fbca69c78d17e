// A game folder with the engine and the probe plug-in (PlugIn/Probe.rvl, at
// position 1) whose script a test builds with the script builder.
#pragma once

#include <string>

#include "tests/support/game_folder.h"
#include "tools/script_builder/script_builder.h"

namespace rv::test {

// Class and method numbers of the probe plug-in (tests/plugins/probe_plugin.cpp).
namespace probe {
constexpr int32_t kPosition = 1;
constexpr int32_t kProbe = 100, kPlain = 101;
enum Method : int32_t {
    Updates = 1, Draws = 2, DrawSkipped = 3, SetPriority = 4, Fps = 5, JumpAtUpdate = 6, WaitAtUpdate = 7,
    RemoveAtUpdate = 8, ReadShared = 9, KeepSave = 10, Saved = 11, RemoveNow = 12, Join = 13, ArgumentCount = 14,
    ResourceSize = 15, Id = 16, SleepMs = 17, Clock = 18, UpdateLog = 19, AddAgain = 20, FindsItself = 21,
};
}  // namespace probe

class ProbeGame : public GameFolder {
public:
    ProbeGame() {
        AddEngine();
        Link(BinDir() + "/../tests/plugins/probe_plugin.rvl", "PlugIn/Probe.rvl");
    }
    // Writes the script and runs it; the probe's log joins the message log.
    RunResult Play(const script::ScriptBuilder& script, RunOptions options = {}) {
        script.WriteFile(PathOf("Sorce.rvs"));
        options.environment["PROBE_LOG"] = PathOf(".messages.log");
        return Run(options);
    }
};

}  // namespace rv::test
