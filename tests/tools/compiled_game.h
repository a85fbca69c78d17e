// Runs of the tools (Brontal, Gremble) in a game folder, and game folders
// whose script Brontal compiles from source: the engine, Default.rvl and the
// probe plug-in (PlugIn/Probe.rvl, so Probe.rvl is at position 1 and
// Default.rvl at 2).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_folder.h"

namespace rv::test {

// Starts `tool` of build/bin with `arguments`, the game folder as the working
// folder; the run must end with `exit` and no sanitizer report.
inline RunResult RunTool(GameFolder& game, const std::string& tool, const std::vector<std::string>& arguments,
                         int exit) {
    if (!game.Exists(tool)) game.Link(BinDir() + "/" + tool, tool);
    RunOptions options;
    options.program = tool;
    options.arguments = arguments;
    options.inFolder = true;
    options.expectedExit = exit;
    return game.Run(options);
}

class CompiledGame : public GameFolder {
public:
    CompiledGame() {
        AddEngine();
        AddPlugin("Default.rvl");
        Link(BinDir() + "/../tests/plugins/probe_plugin.rvl", "PlugIn/Probe.rvl");
    }

    // Writes `source` (UTF-8) as Sorce.src and runs Brontal without
    // arguments, as the development dialog does; it must end with `exit`.
    RunResult Compile(const std::string& source, int exit = 0) {
        Write("Sorce.src", source);
        return RunTool(*this, "Brontal", {}, exit);
    }

    // Compiles (the compile must succeed) and plays the game headless.
    RunResult Play(const std::string& source, RunOptions options = {}) {
        RunResult compiled = Compile(source);
        if (compiled.exitCode != 0) return {};
        options.environment["PROBE_LOG"] = PathOf(".messages.log");
        return Run(options);
    }
};

}  // namespace rv::test
