// Whole runs of the launchers and the player that need no script features:
// silent ends when pieces are missing, the order of start-up, and the
// development entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/support/game_folder.h"

namespace rv {
namespace {

using test::GameFolder;
using test::RunOptions;
using test::RunResult;

std::string TestPlugin(const std::string& file) { return test::BinDir() + "/../tests/plugins/" + file; }

TEST(LifecycleTest, LaunchersEndSilentlyWhenPiecesAreMissing) {
    GameFolder alone;  // Run alone: no player library at all
    alone.CopyProgram("Run");
    RunOptions run;
    run.program = "Run";
    RunResult r = alone.Run(run);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errors, "");

    GameFolder empty;  // the program folder without PlugIn and without a script
    empty.AddEngine();
    empty.CopyProgram("Run");
    for (const char* program : {"Run", "RunHeadless"}) {
        run.program = program;
        r = empty.Run(run);
        EXPECT_EQ(r.exitCode, 0) << program;
        EXPECT_TRUE(r.sent.empty()) << program;
        EXPECT_TRUE(r.messages.empty()) << program;
        EXPECT_EQ(r.errors, "") << program;
    }
}

TEST(LifecycleTest, PluginsGetTheHostBeforeTheScriptIsLoaded) {
    GameFolder game;
    game.AddEngine();
    game.Link(TestPlugin("probe_plugin.rvl"), "PlugIn/Probe.rvl");
    // No script: the plug-in got the host, then the run ended silently.
    RunOptions options;
    options.environment["PROBE_LOG"] = game.PathOf(".messages.log");
    RunResult r = game.Run(options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.messages, std::vector<std::string>{"SetHost"});

    // A script cut short: the damaged-script message comes after SetHost.
    game.Write("Sorce.rvs", std::string(10, '\0'));
    r = game.Run(options);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0], "SetHost");
    EXPECT_EQ(r.messages[1].rfind("[エラー報告] ", 0), 0u) << r.messages[1];
}

TEST(LifecycleTest, DevelopmentEntryRemembersChecksAndStartsTools) {
    GameFolder game;
    game.AddEngine();
    game.CopyProgram("RunDev");
    game.Write("Brontal", "#!/bin/sh\necho ran >> brontal.log\n");
    chmod(game.PathOf("Brontal").c_str(), 0755);
    // No Gremble: a tool that cannot be started is skipped silently.
    RunOptions options;
    options.program = "RunDev";
    options.input = "1\n2\ns\ns\nq\n";
    RunResult r = game.Run(options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(game.Read("brontal.log"), "ran\nran\n");
    EXPECT_TRUE(r.messages.empty());

    // A tool that started but crashed counts as run: its check is remembered.
    game.Write("Gremble", "#!/bin/sh\necho ran >> gremble.log\nkill -9 $$\n");
    chmod(game.PathOf("Gremble").c_str(), 0755);
    options.input = "2\ns\ns\nq\n";
    r = game.Run(options);
    EXPECT_EQ(game.Read("gremble.log"), "ran\nran\n");

    // Without input the dialog ends at once: a headless run never hangs.
    options.input = "";
    r = game.Run(options);
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
}  // namespace rv
