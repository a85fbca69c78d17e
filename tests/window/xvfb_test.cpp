// Whole runs with a real window: an X server of its own (Xvfb), xdotool,
// which finds the window, clicks and types the way a user does, and the close
// request a window manager sends for the close box. Skipped where Xvfb or
// xdotool is missing, except on CI (CI=true), where that is a failure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ci.h"
#include "tests/support/game_folder.h"
#include "tests/window/x_close_request.h"
#include "tools/script_builder/script_builder.h"

extern char** environ;

namespace rv::test {
namespace {

using namespace std::chrono_literals;
using script::Operand;
using script::ScriptBuilder;

enum : int32_t {
    kCursorX = 110, kCursorY = 111, kLeftClick = 122, kGetKeyDown = 201,
};

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs a program from PATH with `env` added, waits for it and gives its
// standard output; the exit status lands in *status.
std::string RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int* status) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.push_back(*e);
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> envp, argv;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = args;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int out[2];
    *status = -1;
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buf[512];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
        waitpid(pid, status, 0);
    }
    close(out[0]);
    return text;
}

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) {
            if (OnCi()) FAIL() << "Xvfb or xdotool is not installed on CI";
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        }
        ASSERT_TRUE(std::filesystem::exists(BinDir() + "/Tavoro.rvl"));
        // Xvfb picks a free display number itself and writes it to the pipe.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        std::string fd = std::to_string(ready[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        ASSERT_EQ(spawned, 0);
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + 15s;
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[32];
            ssize_t n = read(ready[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, std::size_t(n));
        }
        close(ready[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
        display_ = ":" + number.substr(0, number.find('\n'));
        // The display number can come before the server takes clients.
        deadline = std::chrono::steady_clock::now() + 10s;
        while (!DisplayAcceptsClients(display_) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(DisplayAcceptsClients(display_)) << "Xvfb takes no clients on " << display_;
    }

    void TearDown() override {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    // One xdotool command on the test's display; its output, or empty with
    // the failure noted in problems_.
    std::string Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        int status = 0;
        std::string out = RunProgram(args, {"DISPLAY=" + display_}, &status);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problems_ += "xdotool " + args[1] + " failed; ";
        return out;
    }

    // The game window's X id once it is there, empty after 20 s without it.
    std::string FindGameWindow() {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            std::string out =
                RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Lumivane$"}, {"DISPLAY=" + display_}, &status);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty()) return out.substr(0, out.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        problems_ += "no window named Lumivane; ";
        return {};
    }

        // Ends the script's waiting loop after about 30 s of frames, so that a run
    // whose window never appears ends on its own.
    static void FrameLimit(ScriptBuilder& s, const script::Variable& frames) {
        s.AddTo(ScriptBuilder::Var(frames), script::Int(1));
        s.If(s.Expr(player::op::Greater, ScriptBuilder::Var(frames), script::Int(1800)));
        s.Send(s.Str("frame limit"));
        s.EndRun();
        s.EndIf();
    }

    // A game folder with the player and the window plug-in (position 1).
    void Prepare(GameFolder& game, const ScriptBuilder& script) {
        game.AddEngine();
        game.AddPlugin("Window.rvl");
        ASSERT_TRUE(script.WriteFile(game.PathOf("Sorce.rvs")));
    }

    RunResult RunOnDisplay(GameFolder& game) {
        RunOptions options;
        options.environment = {{"DISPLAY", display_}, {"SDL_VIDEODRIVER", "x11"}, {"RV_VIRTUAL_CLOCK", ""}};
        // Sanitizer builds: a leak inside libdbus is not the run's.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        options.environment["LSAN_OPTIONS"] =
            std::string(lsan && *lsan ? std::string(lsan) + ":" : "") + "suppressions=" RV_X11_LEAK_SUPPRESSIONS;
        options.timeoutSeconds = 60;
        return game.Run(options);
    }

    pid_t xvfb_ = -1;
    std::string display_;
    std::string problems_;
};

TEST_F(XvfbTest, ClicksAndKeysReachTheScript) {
    ScriptBuilder s;
    script::Variable frames = s.AddInteger();
    int32_t window = s.AddObjectSlot();
    s.Do(s.Create(window, 1, 100, 1, {script::Int(320), script::Int(240)}));
    // Watch the keys from the start, so the first press counts.
    s.Do(s.MethodCall(window, kGetKeyDown, {s.Str("A")}));
    s.Do(s.MethodCall(window, kGetKeyDown, {s.Str("ENTER")}));
    s.Send(s.Str("ready"));
    s.Label("loop");
    s.Wait(script::Int(1));
    FrameLimit(s, frames);
    s.If(s.MethodCall(window, kLeftClick));
    Operand where = s.Expr(player::op::Add, s.Str("click "), s.MethodCall(window, kCursorX));
    where = s.Expr(player::op::Add, where, s.Str(","));
    s.Send(s.Expr(player::op::Add, where, s.MethodCall(window, kCursorY)));
    s.EndIf();
    s.If(s.MethodCall(window, kGetKeyDown, {s.Str("a")}));
    s.Send(s.Str("key A"));
    s.EndIf();
    s.If(s.MethodCall(window, kGetKeyDown, {s.Str("enter")}));
    s.Send(s.Str("enter"));
    s.EndRun();
    s.EndIf();
    s.Goto("loop");
    GameFolder game;
    Prepare(game, s);

    // The user: click into the window, then press A and Return, each held
    // long enough to be seen by a frame's sample.
    std::thread user([&] {
        std::string id = FindGameWindow();
        if (id.empty()) return;
        Xdotool({"windowfocus", "--sync", id});
        Xdotool({"mousemove", "--window", id, "50", "60"});
        std::this_thread::sleep_for(200ms);
        Xdotool({"click", "1"});
        std::this_thread::sleep_for(300ms);
        for (const char* key : {"a", "Return"}) {
            Xdotool({"keydown", key});
            std::this_thread::sleep_for(200ms);
            Xdotool({"keyup", key});
            std::this_thread::sleep_for(300ms);
        }
    });
    RunResult result = RunOnDisplay(game);
    user.join();
    EXPECT_EQ(problems_, "");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.sent, (std::vector<std::string>{"ready", "click 50,60", "key A", "enter"})) << result.errors;
}

TEST_F(XvfbTest, ClosingTheWindowEndsTheRun) {
    ScriptBuilder s;
    script::Variable frames = s.AddInteger();
    int32_t window = s.AddObjectSlot();
    s.Do(s.Create(window, 1, 100, 1, {script::Int(320), script::Int(240)}));
    s.Send(s.Str("ready"));
    s.Label("loop");
    s.Wait(script::Int(1));
    FrameLimit(s, frames);
    s.Goto("loop");
    GameFolder game;
    Prepare(game, s);

    std::thread user([&] {
        std::string id = FindGameWindow();
        if (id.empty()) return;
        std::this_thread::sleep_for(300ms);
        // What a window manager sends for the close box. (This system's
        // xdotool can only destroy the window, which no window manager does;
        // the X client dies of the error that follows.)
        if (!SendCloseRequest(display_, std::stoul(id))) problems_ += "close request failed; ";
    });
    auto started = std::chrono::steady_clock::now();
    RunResult result = RunOnDisplay(game);
    user.join();
    EXPECT_EQ(problems_, "");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.sent, std::vector<std::string>{"ready"});
    // The window stayed until the run ended: the player destroyed it.
    EXPECT_EQ(result.errors.find("X Error"), std::string::npos) << result.errors;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

}  // namespace
}  // namespace rv::test
