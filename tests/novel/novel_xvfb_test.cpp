// A page in a real window on an X server of its own (Xvfb): what the window
// shows, read from outside as a screenshot would, is the frame the graphics
// plug-in composed (saved by the script through Snapshot.rvl), with the text
// on it. Skipped where Xvfb is missing, except on CI (CI=true).
#include <SDL_image.h>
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

#include "novel/method_ids.h"
#include "platform/text.h"
#include "player/opcodes.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"
#include "tests/novel/x_window_pixels.h"
#include "tests/support/ci.h"
#include "tests/support/game_folder.h"
#include "tests/support/xvfb_server.h"
#include "tests/window/x_close_request.h"
#include "tools/script_builder/script_builder.h"

extern char** environ;

namespace rv::test {
namespace {

using namespace std::chrono_literals;
using namespace rv::novel;
using script::Int;
using script::ScriptBuilder;

class NovelXvfb : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) {
            if (OnCi()) FAIL() << "Xvfb is not installed on CI";
            GTEST_SKIP() << "Xvfb is not installed";
        }
        std::string error;
        ASSERT_TRUE(xvfb_.Start("640x480x24", &error)) << error;
        display_ = xvfb_.Display();
    }

    void ShowPage(bool reveal);

    XvfbServer xvfb_;
    std::string display_;
};

uint32_t Sky(int x, int y) { return 0xFF000000u | uint32_t(40 + x / 3) << 16 | uint32_t(60 + y / 2) << 8 | 160u; }

// The page at once, or revealed for a while (frames drawn and presented only
// where characters moved) and then finished: either way the window ends up
// showing the frame composed last.
void NovelXvfb::ShowPage(bool reveal) {
    GameFolder game;
    game.AddEngine();
    for (const char* file : {"Window.rvl", "Pixmoor.rvl", "QnNovel.rvl"}) game.AddPlugin(file);
    game.Link(RV_SNAPSHOT_PLUGIN, "PlugIn/Snapshot.rvl");
    game.Write("dat/Img/sky.png", MakePng(320, 240, Sky));

    // Plug-in positions: Window 1, Snapshot 2, QnNovel 3, Pixmoor 4.
    ScriptBuilder s;
    const int32_t window = s.AddObjectSlot(), graphics = s.AddObjectSlot(), snapshot = s.AddObjectSlot(),
                  sky = s.AddObjectSlot(), novel = s.AddObjectSlot();
    script::Variable frames = s.AddInteger();
    s.Do(s.Create(window, 1, 100, 1, {Int(320), Int(240)}));
    s.Do(s.Create(graphics, 4, 100, 2, {Int(1)}));
    s.Do(s.Create(snapshot, 2, 100, 3));
    s.Do(s.Create(sky, 3, kImageClass, 4));
    s.Do(s.MethodCall(sky, kConfigDirect, {s.Str("ImageName sky.png\nImageAlpha 255"), Int(0)}));
    s.Do(s.Create(novel, 3, kNovelClass, 5));
    s.Do(s.MethodCall(novel, kConfigDirect,
                      {s.Str("NovelBackType 1\nNovelBackColor 0x80000000\nNovelLeft 16\nNovelTop 150\n"
                             "NovelRight 304\nNovelBottom 224"),
                       Int(0)}));
    s.Do(s.MethodCall(novel, kSetDrawSpeed, {Int(reveal ? 60 : 0)}));
    s.Do(s.MethodCall(novel, kSetText, {s.Str(platform::Utf8ToCp932("静かな夜の街を歩く。"))}));
    s.Label("frame");
    s.Wait(Int(1));
    s.AddTo(ScriptBuilder::Var(frames), Int(1));
    s.If(s.Expr(player::op::Equal, ScriptBuilder::Var(frames), Int(40)));
    s.Do(s.MethodCall(novel, kFinish));
    s.EndIf();
    s.If(s.Expr(player::op::Equal, ScriptBuilder::Var(frames), Int(50)));
    s.Do(s.MethodCall(snapshot, 2, {s.Str("shown")}));
    s.EndIf();
    // About 6 s of real frames: the page stands still from frame 41 on.
    s.If(s.Expr(player::op::Greater, ScriptBuilder::Var(frames), Int(360)));
    s.EndRun();
    s.EndIf();
    s.Goto("frame");
    ASSERT_TRUE(s.WriteFile(game.PathOf("Sorce.rvs")));

    std::vector<uint32_t> screen;
    int width = 0, height = 0;
    bool read = false;
    std::thread screenshot([&] {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!game.Exists("shown.png") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_for(300ms);
        read = ReadNamedWindow(display_, "Lumivane", &screen, &width, &height);
    });
    RunOptions options;
    options.environment = {{"DISPLAY", display_},
                           {"SDL_VIDEODRIVER", "x11"},
                           {"RV_VIRTUAL_CLOCK", ""},
                           {"RV_RENDERER", GetParam()}};
    // Sanitizer builds: a leak inside libdbus is not the run's.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    options.environment["LSAN_OPTIONS"] =
        std::string(lsan && *lsan ? std::string(lsan) + ":" : "") + "suppressions=" RV_X11_LEAK_SUPPRESSIONS;
    RunResult result = game.Run(options);
    screenshot.join();
    ASSERT_TRUE(read) << "the window could not be read";

    SDL_Surface* loaded = IMG_Load(game.PathOf("shown.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* shown = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(width, shown->w);
    ASSERT_EQ(height, shown->h);
    int differing = 0, bright = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t composed =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch)[x];
            const uint32_t seen = screen[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (!Near(composed | 0xFF000000u, seen, 2)) ++differing;
            // The glyphs: white in the box.
            if (y >= 150 && y < 224 && ((seen >> 16) & 0xFF) > 230 && ((seen >> 8) & 0xFF) > 230 && (seen & 0xFF) > 230)
                ++bright;
        }
    }
    SDL_FreeSurface(shown);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(bright, 300);
}

TEST_P(NovelXvfb, TheWindowShowsThePageAsItWasComposed) { ShowPage(false); }

TEST_P(NovelXvfb, AfterARevealTheWindowShowsTheFinishedPage) { ShowPage(true); }

INSTANTIATE_TEST_SUITE_P(Renderers, NovelXvfb, ::testing::Values("opengl", "software"));

}  // namespace
}  // namespace rv::test
