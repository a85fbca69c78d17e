// A game folder with the engine and the probe plug-in (PlugIn/Probe.rvl, at
// position 1) whose script a test builds with the script builder.
#pragma once

#include <string>

#include "tests/plugins/probe_methods.h"
#include "tests/support/game_folder.h"
#include "tools/script_builder/script_builder.h"

namespace rv::test {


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
