// A game folder whose script is compiled from source by Brontal: the engine,
// Default.rvl and the probe plug-in (PlugIn/Probe.rvl, so the order is
// Probe.rvl at 1, Default.rvl at 2).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_folder.h"
#include "tests/tools/tool_process.h"

namespace rv::test {

class CompiledGame : public GameFolder {
public:
    CompiledGame() {
        AddEngine();
        AddPlugin("Default.rvl");
        Link(BinDir() + "/../tests/plugins/probe_plugin.rvl", "PlugIn/Probe.rvl");
    }

    // Writes `source` (UTF-8) as Sorce.src and runs Brontal without
    // arguments, as the development dialog does.
    ToolResult Compile(const std::string& source) {
        Write("Sorce.src", source);
        return RunTool("Brontal", {}, Path());
    }

    // Compiles (the compile must succeed) and plays the game headless.
    RunResult Play(const std::string& source, RunOptions options = {}) {
        ToolResult compiled = Compile(source);
        EXPECT_TRUE(compiled.EndedWith(0)) << compiled.err;
        if (!compiled.EndedWith(0)) return {};
        options.environment["PROBE_LOG"] = PathOf(".messages.log");
        return Run(options);
    }
};

}  // namespace rv::test
