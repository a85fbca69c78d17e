// The demo played as a person would, in a real window on an X server of the
// test's own (Xvfb), on the real clock, from its opening movie on to Quit:
// xdotool moves the cursor, clicks and presses keys, and the window is read
// from outside as a screenshot would (the screenshots are kept in
// build/tests/demo-xvfb). Skipped where Xvfb or xdotool is missing, except on
// CI (CI=true).
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "platform/png_file.h"
#include "tests/demo/demo_game.h"
#include "tests/demo/x_screen.h"
#include "tests/support/ci.h"
#include "tests/support/game_folder.h"
#include "tests/support/xvfb_server.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;
using platform::ArgbPicture;

struct Area {
    int x, y, width, height;
};

// Where the demo's 800 x 600 screen shows what the test looks for.
constexpr Area kStartLabel = {330, 310, 140, 32};
constexpr Area kMenuCaption = {300, 34, 200, 52};
constexpr Area kSlotOneDate = {60, 110, 320, 30};
// The text box without its blinking waiting mark.
constexpr Area kTextBox = {52, 426, 630, 148};

bool Bright(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 220 && ((pixel >> 8) & 0xFF) > 220 && (pixel & 0xFF) > 180;
}

int BrightPixels(const ArgbPicture& screen, Area area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height && y < screen.height; ++y)
        for (int x = area.x; x < area.x + area.width && x < screen.width; ++x) count += Bright(screen.At(x, y));
    return count;
}

// Pixels of the screen that are not nearly black.
int LitPixels(const ArgbPicture& screen) {
    int count = 0;
    for (uint32_t pixel : screen.pixels) count += (pixel & 0xC0C0C0u) != 0;
    return count;
}

// Pixels of the area in which some channel differs by more than 24.
int DifferentPixels(const ArgbPicture& a, const ArgbPicture& b, Area area) {
    if (a.width != b.width || a.height != b.height) return area.width * area.height;
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(int((a.At(x, y) >> shift) & 0xFF) - int((b.At(x, y) >> shift) & 0xFF)) > 24) {
                    ++count;
                    break;
                }
    return count;
}

class DemoXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) {
            if (OnCi()) FAIL() << "Xvfb or xdotool is not installed on CI";
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        }
        std::string error;
        ASSERT_TRUE(xvfb_.Start("800x600x24", &error)) << error;
        CopyDemo(game_);
        std::filesystem::create_directories(kShots);
    }

    void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        int status = 0;
        RunProgram(args, {"DISPLAY=" + xvfb_.Display()}, &status);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problems_ += "xdotool " + args[1] + " failed; ";
    }
    // The game window (its caption holds the frame rate) once it is there.
    bool FindWindow() {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const std::string out = RunProgram({"xdotool", "search", "--onlyvisible", "--name", "FPS="},
                                               {"DISPLAY=" + xvfb_.Display()}, &status);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty()) {
                window_ = std::stoul(out);
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        problems_ += "no game window; ";
        return false;
    }
    void Click(int x, int y) {
        Xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(100ms);
        Xdotool({"click", "1"});
    }
    // A key held long enough for a frame to see it.
    void Press(const char* key) {
        Xdotool({"keydown", key});
        std::this_thread::sleep_for(200ms);
        Xdotool({"keyup", key});
    }
    ArgbPicture Screen() {
        ArgbPicture screen;
        ReadWindow(xvfb_.Display(), window_, &screen);
        return screen;
    }
    // Looks at the screen every 100 ms until `shows` holds (a minute at most,
    // for a busy machine); the last screen, or empty with a problem noted.
    ArgbPicture WaitFor(const std::string& what, const std::function<bool(const ArgbPicture&)>& shows) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            ArgbPicture screen = Screen();
            if (screen.width > 0 && shows(screen)) return screen;
            std::this_thread::sleep_for(100ms);
        }
        problems_ += "never saw " + what + "; ";
        return {};
    }
    // Waits until the text box has stood still for a second and gives that
    // screen; every different look of the box meanwhile counts in *looks.
    ArgbPicture WaitForStillText(const std::string& what, int* looks = nullptr) {
        ArgbPicture last = Screen();
        std::set<int> seen;
        int still = 0;
        return WaitFor(what, [&](const ArgbPicture& screen) {
            seen.insert(BrightPixels(screen, kTextBox));
            if (looks) *looks = int(seen.size());
            still = DifferentPixels(screen, last, kTextBox) == 0 ? still + 1 : 0;
            last = screen;
            return still >= 10 && BrightPixels(screen, kTextBox) > 200;
        });
    }
    void Keep(const std::string& name, const ArgbPicture& screen) {
        if (screen.width > 0) platform::WritePng(std::string(kShots) + "/" + name + ".png", screen);
    }

    static constexpr const char* kShots = RV_DEMO_SHOTS;
    XvfbServer xvfb_;
    GameFolder game_;
    unsigned long window_ = 0;
    std::string problems_;
};

TEST_F(DemoXvfb, APlayerStartsReadsSavesLoadsAndQuits) {
    ArgbPicture page2, loaded;
    int revealLooks = 0;
    std::thread player([&] {
        if (!FindWindow()) return;
        const auto titleShown = [](const ArgbPicture& s) { return BrightPixels(s, kStartLabel) > 40; };
        // The opening movie: the night sky, until a click skips it.
        Keep("movie", WaitFor("the opening movie", [&](const ArgbPicture& s) {
                 return !titleShown(s) && LitPixels(s) > 100000;
             }));
        Click(400, 326);
        Keep("title", WaitFor("the title page", titleShown));
        Click(400, 326);  // Start
        Keep("page1", WaitForStillText("the first page", &revealLooks));
        Press("Return");
        page2 = WaitForStillText("the second page");
        Keep("page2", page2);

        const auto menuShown = [](const ArgbPicture& s) { return BrightPixels(s, kMenuCaption) > 100; };
        Click(414, 28);  // Save
        const ArgbPicture empty = WaitFor("the save page", menuShown);
        Keep("save", empty);
        Click(220, 140);  // slot 1
        Keep("saved", WaitFor("slot 1 saved", [&](const ArgbPicture& s) {
                 return DifferentPixels(s, empty, kSlotOneDate) > 100;
             }));
        Click(400, 535);  // back
        WaitForStillText("the second page again");
        Click(300, 300);
        const ArgbPicture page3 = WaitForStillText("the third page");
        Keep("page3", page3);
        if (page3.width > 0 && DifferentPixels(page3, page2, kTextBox) < 500) problems_ += "no third page; ";

        Click(522, 28);  // Load
        WaitFor("the load page", menuShown);
        Click(220, 140);  // slot 1
        loaded = WaitForStillText("the loaded page");
        Keep("loaded", loaded);

        Click(738, 28);  // Title
        WaitFor("the title page again", titleShown);
        Click(400, 516);  // Quit
    });
    RunOptions options;
    options.program = "Run";
    options.environment = {{"DISPLAY", xvfb_.Display()}, {"SDL_VIDEODRIVER", "x11"}, {"RV_VIRTUAL_CLOCK", ""}};
    // Sanitizer builds: a leak inside libdbus is not the run's.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    options.environment["LSAN_OPTIONS"] =
        std::string(lsan && *lsan ? std::string(lsan) + ":" : "") + "suppressions=" RV_X11_LEAK_SUPPRESSIONS;
    options.timeoutSeconds = 600;
    game_.Run(options);  // Quit ends it with exit code 0
    player.join();
    EXPECT_EQ(problems_, "");
    // The first page's text came out a few characters at a time.
    EXPECT_GE(revealLooks, 4);
    // The load gave back the second page as it was saved.
    ASSERT_GT(loaded.width, 0);
    EXPECT_LT(DifferentPixels(loaded, page2, kTextBox), 200);
    EXPECT_TRUE(game_.Exists("save1.dat"));
}

}  // namespace
}  // namespace rv::test
