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
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/recording.h"
#include "platform/text.h"
#include "platform/png_file.h"
#include "tests/novel/x_window_pixels.h"
#include "tests/replay/input_echo.h"
#include "tests/replay/novel_pages.h"
#include "tests/support/ci.h"
#include "tests/support/game_folder.h"
#include "tests/support/xvfb_server.h"
#include "tests/window/x_close_request.h"
#include "tests/window/x_windows.h"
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

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) {
            if (OnCi()) FAIL() << "Xvfb or xdotool is not installed on CI";
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        }
        ASSERT_TRUE(std::filesystem::exists(BinDir() + "/Tavoro.rvl"));
        std::string error;
        ASSERT_TRUE(xvfb_.Start("1024x768x24", &error)) << error;
        display_ = xvfb_.Display();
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

    // Gives the game window the keyboard and puts the cursor on (x, y) in it;
    // false when the window did not appear.
    bool FocusAndPoint(int x, int y) {
        std::string id = FindGameWindow();
        if (id.empty()) return false;
        Xdotool({"windowfocus", "--sync", id});
        Xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(200ms);
        return true;
    }

    // Presses each key, held long enough to be seen by a frame's sample.
    void PressKeys(std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            Xdotool({"keydown", key});
            std::this_thread::sleep_for(200ms);
            Xdotool({"keyup", key});
            std::this_thread::sleep_for(300ms);
        }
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

    RunResult RunOnDisplay(GameFolder& game) { return game.Run(DisplayOptions()); }

    // A run on the test's display with the real clock.
    RunOptions DisplayOptions() const {
        RunOptions options;
        options.environment = {{"DISPLAY", display_}, {"SDL_VIDEODRIVER", "x11"}, {"RV_VIRTUAL_CLOCK", ""}};
        // Sanitizer builds: a leak inside libdbus is not the run's.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        options.environment["LSAN_OPTIONS"] =
            std::string(lsan && *lsan ? std::string(lsan) + ":" : "") + "suppressions=" RV_X11_LEAK_SUPPRESSIONS;
        options.timeoutSeconds = 60;
        return options;
    }

    XvfbServer xvfb_;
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
        if (!FocusAndPoint(50, 60)) return;
        Xdotool({"click", "1"});
        std::this_thread::sleep_for(300ms);
        PressKeys({"a", "Return"});
    });
    RunResult result = RunOnDisplay(game);
    user.join();
    EXPECT_EQ(problems_, "");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.sent, (std::vector<std::string>{"ready", "click 50,60", "key A", "enter"})) << result.errors;
}

// A play recorded in a real window with xdotool's input replays headless on
// the virtual clock to the very texts the play sent, in the same frames, and
// two replays leave the same variables.
TEST_F(XvfbTest, ARecordedPlayReplaysHeadlessToTheSameTexts) {
    GameFolder game;
    PrepareInputEcho(game);
    std::thread user([&] {
        if (!FocusAndPoint(50, 60)) return;
        for (const char* button : {"1", "5", "3"}) {  // left, the wheel towards the user, right
            Xdotool({"click", button});
            std::this_thread::sleep_for(300ms);
        }
        PressKeys({"a", "Return"});
    });
    RunOptions options = DisplayOptions();
    options.environment["RV_RECORD"] = game.PathOf("play.rvr");
    RunResult live = game.Run(options);
    user.join();
    EXPECT_EQ(problems_, "");
    // What the play saw, without the frames it saw it in.
    std::vector<std::string> seen;
    for (const std::string& text : live.sent) seen.push_back(text.substr(text.find(' ') + 1));
    ASSERT_EQ(seen, (std::vector<std::string>{"click 50,60", "wheel -1", "right", "key A", "enter", "clicks 1"}))
        << live.errors;

    platform::Recording recording;
    std::string error;
    ASSERT_TRUE(platform::ReadRecording(game.PathOf("play.rvr"), &recording, &error)) << error;
    ASSERT_GE(recording.endLine, 0) << game.Read("play.rvr");
    game.Write("play.rvr", game.Read("play.rvr") + std::to_string(recording.endLine) + " variables last match\n");
    RunOptions replay;
    replay.arguments = {"--replay", game.PathOf("play.rvr")};
    RunResult first = game.Run(replay);
    EXPECT_EQ(first.sent, live.sent) << game.Read("play.rvr") << first.errors;
    const std::string dump = game.Read("last.txt");
    EXPECT_NE(dump.find("clicks = 1\nlast = \"50,60\"\n"), std::string::npos) << dump;
    replay.arguments.push_back("--check");
    RunResult second = game.Run(replay);
    EXPECT_EQ(second.output, first.output);
    EXPECT_NE(second.errors.find("replay: 1 check, 0 failures"), std::string::npos) << second.errors;
    EXPECT_EQ(game.Read("last.txt"), dump);
}

// A page-by-page play in a real window, each page looked at from outside
// once it is all out, replays headless to the screens the window showed: the
// window's GL may differ from the reference renderer of the replay, so
// within a small tolerance. Two replays give exactly the same screens.
TEST_F(XvfbTest, ARecordedPlayReplaysHeadlessToTheScreensTheWindowShowed) {
    GameFolder game;
    PrepareNovelPages(game);
    constexpr int kPages = 3;
    std::vector<uint32_t> seen[kPages];
    int width = 0, height = 0;
    std::thread user([&] {
        if (!FocusAndPoint(320, 400)) return;
        for (int page = 0; page < kPages; ++page) {
            const std::string shown = "shown" + std::to_string(page) + ".dat";
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (!game.Exists(shown) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(50ms);
            if (!game.Exists(shown)) {
                problems_ += "page " + std::to_string(page) + " never all out; ";
                return;
            }
            // The frame that said so is presented by now.
            std::this_thread::sleep_for(300ms);
            if (!ReadNamedWindow(display_, "Lumivane", &seen[page], &width, &height))
                problems_ += "the window could not be read; ";
            Xdotool({"click", "1"});
            std::this_thread::sleep_for(300ms);
        }
    });
    RunOptions options = DisplayOptions();
    options.environment["RV_RECORD"] = game.PathOf("play.rvr");
    // Xvfb's GL is a software one, where the window would draw with SDL's
    // software renderer, whose blends round further from the reference
    // renderer's than the tolerance: the window draws with GL as the replay
    // does.
    options.environment["RV_RENDERER"] = "opengl";
    RunResult live = game.Run(options);
    user.join();
    ASSERT_EQ(problems_, "");
    ASSERT_EQ(live.sent, std::vector<std::string>{"pages 3"}) << live.errors;

    // Each page is still in the frame its click arrived in: a screen there.
    platform::Recording recording;
    std::string error;
    ASSERT_TRUE(platform::ReadRecording(game.PathOf("play.rvr"), &recording, &error)) << error;
    std::vector<int32_t> clicks;
    for (const platform::RecordedInput& input : recording.inputs)
        if (input.kind == platform::InputKind::Press && input.x == platform::kLeftButton) clicks.push_back(input.frame);
    ASSERT_EQ(clicks.size(), std::size_t(kPages)) << game.Read("play.rvr");
    std::string checkpoints;
    for (int page = 0; page < kPages; ++page)
        checkpoints += std::to_string(clicks[page]) + " screen page" + std::to_string(page) + " match\n";
    game.Write("play.rvr", game.Read("play.rvr") + checkpoints);

    RunOptions replay;
    replay.arguments = {"--replay", game.PathOf("play.rvr")};
    replay.environment = {{"SDL_VIDEODRIVER", ""}};
    RunResult first = game.Run(replay);
    EXPECT_EQ(first.sent, live.sent) << first.errors;
    for (int page = 0; page < kPages; ++page) {
        platform::ArgbPicture screen;
        ASSERT_TRUE(platform::ReadPicture(game.PathOf("page" + std::to_string(page) + ".png"), &screen));
        ASSERT_EQ(screen.width, width);
        ASSERT_EQ(screen.height, height);
        ASSERT_EQ(seen[page].size(), screen.pixels.size());
        int differing = 0, bright = 0;
        for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
            const uint32_t a = screen.pixels[i], b = seen[page][i];
            for (int shift = 0; shift < 24; shift += 8) {
                const int delta = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                if (delta > 2 || delta < -2) {
                    ++differing;
                    break;
                }
            }
            bright += (b & 0xF0F0F0u) == 0xF0F0F0u;
        }
        EXPECT_EQ(differing, 0) << "page " << page;
        EXPECT_GT(bright, 300) << "page " << page << ": no text in the window";
    }
    replay.arguments.push_back("--check");
    RunResult second = game.Run(replay);
    EXPECT_EQ(second.output, first.output);
    EXPECT_NE(second.errors.find("replay: 3 checks, 0 failures"), std::string::npos) << second.errors;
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


// The log window and a message box on a real display, looked at from outside.
class XvfbWindowsTest : public XvfbTest {
protected:
    // The visible windows whose name matches `pattern`, once there are at
    // least `count` of them (20 s at most).
    std::vector<unsigned long> FindWindows(const std::string& pattern, std::size_t count) {
        std::vector<unsigned long> ids;
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            std::string out =
                RunProgram({"xdotool", "search", "--onlyvisible", "--name", pattern}, {"DISPLAY=" + display_}, &status);
            ids.clear();
            for (std::size_t at = 0; at < out.size();) {
                std::size_t end = out.find('\n', at);
                if (end == std::string::npos) end = out.size();
                if (end > at) ids.push_back(std::stoul(out.substr(at, end - at)));
                at = end + 1;
            }
            if (ids.size() >= count) return ids;
            std::this_thread::sleep_for(100ms);
        }
        problems_ += "fewer than " + std::to_string(count) + " windows named " + pattern + "; ";
        return ids;
    }

    // A script that opens a window of `width` x `height`, runs `start`, then
    // `everyFrame` in each frame until the close box or the frame limit.
    using Part = std::function<void(ScriptBuilder&, int32_t window)>;
    static ScriptBuilder WindowScript(int32_t width, int32_t height, const Part& start, const Part& everyFrame = {}) {
        ScriptBuilder s;
        int32_t window = s.AddObjectSlot();
        script::Variable frames = s.AddInteger();
        s.Do(s.Create(window, 1, 100, 1, {script::Int(width), script::Int(height)}));
        start(s, window);
        s.Label("loop");
        s.Wait(script::Int(1));
        if (everyFrame) everyFrame(s, window);
        FrameLimit(s, frames);
        s.Goto("loop");
        return s;
    }
};

TEST_F(XvfbWindowsTest, LogWindowLiesOnTheScreenBesideA640By480Window) {
    ScriptBuilder s = WindowScript(640, 480, [](ScriptBuilder& s, int32_t) {
        int32_t log = s.AddObjectSlot();
        s.Do(s.Create(log, 1, 200, 2));
        s.Do(s.MethodCall(log, 100));
        s.Send(s.Str("ready"));
    });
    GameFolder game;
    Prepare(game, s);

    ScreenRect logRect, gameRect;
    std::thread user([&] {
        std::vector<unsigned long> log = FindWindows("^Log$", 1);
        std::string id = FindGameWindow();
        if (log.empty() || id.empty()) return;
        if (!WindowOnScreen(display_, log[0], &logRect) || !WindowOnScreen(display_, std::stoul(id), &gameRect))
            problems_ += "no geometry; ";
        if (!SendCloseRequest(display_, std::stoul(id))) problems_ += "close request failed; ";
    });
    RunResult result = RunOnDisplay(game);
    user.join();
    EXPECT_EQ(problems_, "");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.sent, std::vector<std::string>{"ready"}) << result.errors;
    EXPECT_EQ(gameRect.width, 640);
    EXPECT_EQ(logRect.width, 280);
    EXPECT_GE(logRect.x, 0);
    EXPECT_GE(logRect.y, 0);
    EXPECT_LE(logRect.x + logRect.width, 1024);
    EXPECT_LE(logRect.y + logRect.height, 768);
    // Beside the game window as far as the screen allows: at its right edge.
    EXPECT_EQ(logRect.x + logRect.width, 1024);
    EXPECT_EQ(logRect.y, gameRect.y);
}

// No outside dialog program here, so this is the message service's own box.
TEST_F(XvfbWindowsTest, MessageBoxShowsItsJapaneseTextAndClosesOnAClick) {
    // After the box the game window has the keyboard again.
    ScriptBuilder s = WindowScript(
        320, 240,
        [](ScriptBuilder& s, int32_t window) {
            s.Do(s.MethodCall(window, kGetKeyDown, {s.Str("ENTER")}));
            s.Send(s.Str("ready"));
            s.Do(s.MethodCall(window, 144, {s.Str(platform::Utf8ToCp932("セーブデータが見つかりません"))}));
            s.Send(s.Str("closed"));
        },
        [](ScriptBuilder& s, int32_t window) {
            s.If(s.MethodCall(window, kGetKeyDown, {s.Str("ENTER")}));
            s.Send(s.Str("enter"));
            s.EndRun();
            s.EndIf();
        });
    GameFolder game;
    Prepare(game, s);

    int dark = -1;
    ScreenRect box;
    std::thread user([&] {
        // The box takes the window's title: the second window of that name.
        std::vector<unsigned long> windows = FindWindows("^Lumivane$", 2);
        for (unsigned long id : windows) {
            ScreenRect r;
            if (WindowOnScreen(display_, id, &r) && !(r.width == 320 && r.height == 240)) {
                box = r;
                std::this_thread::sleep_for(300ms);
                dark = DarkPixels(display_, id);
                // The OK button is centred at the bottom.
                Xdotool({"mousemove", "--window", std::to_string(id), std::to_string(r.width / 2),
                         std::to_string(r.height - 30)});
                Xdotool({"click", "1"});
                std::this_thread::sleep_for(300ms);
                Xdotool({"keydown", "Return"});
                std::this_thread::sleep_for(200ms);
                Xdotool({"keyup", "Return"});
                return;
            }
        }
        problems_ += "no message box; ";
    });
    RunResult result = RunOnDisplay(game);
    user.join();
    EXPECT_EQ(problems_, "");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.sent, (std::vector<std::string>{"ready", "closed", "enter"})) << result.errors;
    // Text drawn on the box's light face: some dark pixels, far from all.
    EXPECT_GT(dark, 100);
    EXPECT_LT(dark, box.width * box.height / 4);
    EXPECT_TRUE(result.messages.empty()) << "shown, not logged";
}

}  // namespace
}  // namespace rv::test
