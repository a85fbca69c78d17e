#include "tests/window/window_fixture.h"
#include "window/log_placement.h"

namespace rv::test {
namespace {

class LogWindowTest : public WindowPluginTest {
protected:
    // The log window is the one titled "Log".
    SDL_Window* FindLog() const {
        for (uint32_t id = 1; id < windowId_ + 16; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == "Log") return w;
        return nullptr;
    }
    // Dark pixels inside the list, where the lines are drawn.
    static int DarkPixelsInList(SDL_Window* log) {
        SDL_Surface* s = SDL_GetWindowSurface(log);
        EXPECT_NE(s, nullptr);
        if (!s || s->format->BytesPerPixel != 4) return -1;
        int dark = 0;
        for (int y = 12; y < 442; ++y)
            for (int x = 11; x < 262; ++x) {
                Uint32 pixel = static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x];
                Uint8 r, g, b;
                SDL_GetRGB(pixel, s->format, &r, &g, &b);
                if (r < 128 && g < 128 && b < 128) ++dark;
            }
        return dark;
    }
    // The window object with its window, then the log opened beside it;
    // the log's SDL window, or null.
    SDL_Window* OpenWindowAndLog(int32_t width, int32_t height, ScriptObject** log) {
        if (!OpenWindow(width, height)) return nullptr;
        *log = Create(200);
        if (!*log || CallInt(*log, kOpen) != 1) return nullptr;
        return FindLog();
    }
    // Runs `body` and returns what it wrote to stderr.
    template <typename F>
    static std::string Stderr(F body) {
        ::testing::internal::CaptureStderr();
        body();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(LogWindowTest, OpensOnlyBesideTheWindowObject) {
    ScriptObject* log = Create(200);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(host_.tasks.size(), 0u);  // not a frame task
    EXPECT_EQ(CallInt(log, kOpen), 1);
    EXPECT_EQ(Stderr([&] { EXPECT_EQ(CallInt(log, kPut, {Str("lost")}), 1); }), "");
    EXPECT_EQ(CallInt(log, 999), 1);

    // Small enough for the log to fit on the right of it.
    ASSERT_TRUE(OpenWindow(320, 240));
    EXPECT_EQ(FindLog(), nullptr);
    EXPECT_EQ(CallInt(log, kOpen), 1);
    SDL_Window* sdl = FindLog();
    ASSERT_NE(sdl, nullptr);
    int mainX = 0, mainY = 0, x = 0, y = 0;
    SDL_GetWindowPosition(static_cast<SDL_Window*>(window_->GetWindowHandle()), &mainX, &mainY);
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(x, mainX + 320);
    EXPECT_EQ(y, mainY);
    EXPECT_EQ(CallInt(log, kOpen), 1);  // already open: nothing new
    EXPECT_EQ(FindLog(), sdl);

    // The ignored line did not count; CP932 text reaches stderr as UTF-8.
    EXPECT_EQ(Stderr([&] {
                  CallInt(log, kPut, {Str("first")});
                  CallInt(log, kPut, {Str("\x83\x51\x81\x5B\x83\x80")});
                  CallInt(log, kPut, {Int(7)});
              }),
              "001 : first\n002 : ゲーム\n003 : 7\n");

    // The log goes with the main window.
    Delete(window_);
    window_ = nullptr;
    EXPECT_EQ(FindLog(), nullptr);
    EXPECT_EQ(Stderr([&] { CallInt(log, kPut, {Str("after")}); }), "");
}

// A 640 x 480 window on the 1024 x 768 desktop leaves room on neither side:
// the log goes to the desktop's right edge, over the main window.
TEST_F(LogWindowTest, StaysOnTheDesktopBesideALargeWindow) {
    ScriptObject* log = nullptr;
    SDL_Window* sdl = OpenWindowAndLog(640, 480, &log);
    ASSERT_NE(sdl, nullptr);
    SDL_Rect desktop, main, box;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
    SDL_GetWindowPosition(static_cast<SDL_Window*>(window_->GetWindowHandle()), &main.x, &main.y);
    SDL_GetWindowPosition(sdl, &box.x, &box.y);
    SDL_GetWindowSize(sdl, &box.w, &box.h);
    EXPECT_EQ(box.x + box.w, desktop.x + desktop.w);
    EXPECT_EQ(box.y, main.y);
    SDL_Rect on;
    ASSERT_TRUE(SDL_IntersectRect(&box, &desktop, &on));
    EXPECT_TRUE(SDL_RectEquals(&on, &box));
}

TEST(LogPlacementTest, RightThenLeftThenTheDisplayEdge) {
    const SDL_Rect display{0, 0, 1024, 768};
    struct Case {
        SDL_Rect owner;
        int width, height;
        SDL_Point at;
    } cases[] = {
        {{100, 50, 320, 240}, 280, 478, {420, 50}},     // room on the right
        {{700, 50, 320, 240}, 280, 478, {420, 50}},     // room on the left only
        {{192, 144, 640, 480}, 280, 478, {744, 144}},   // neither: at the right edge
        {{100, 500, 320, 240}, 280, 478, {420, 290}},   // kept above the bottom
        {{100, -30, 320, 240}, 280, 478, {420, 0}},     // and below the top
        {{0, 0, 200, 100}, 2000, 1000, {0, 0}},         // larger than the display
    };
    for (const Case& c : cases) {
        SDL_Point at = window::PlaceBeside(c.owner, c.width, c.height, display);
        EXPECT_EQ(at.x, c.at.x) << c.owner.x << "," << c.owner.y;
        EXPECT_EQ(at.y, c.at.y) << c.owner.x << "," << c.owner.y;
    }
    // A display that does not start at 0.
    SDL_Point at = window::PlaceBeside({1200, 0, 1000, 600}, 280, 478, {1024, 0, 1280, 1024});
    EXPECT_EQ(at.x, 1024 + 1280 - 280);
}

TEST_F(LogWindowTest, DrawsLinesAndClearKeepsCounting) {
    ScriptObject* log = nullptr;
    SDL_Window* sdl = OpenWindowAndLog(640, 480, &log);
    ASSERT_NE(sdl, nullptr);
    uint32_t logId = SDL_GetWindowID(sdl);
    Step();
    Between({});
    EXPECT_EQ(DarkPixelsInList(sdl), 0);

    Stderr([&] { CallInt(log, kPut, {Str("hello log")}); });
    Step();
    Between({});  // drawn at the frame boundary
    EXPECT_GT(DarkPixelsInList(sdl), 20);

    // The "Clear" button across the bottom of the window.
    Step({Button(true, SDL_BUTTON_LEFT, 140, 455, logId), Button(false, SDL_BUTTON_LEFT, 140, 455, logId)});
    Between({});
    EXPECT_EQ(DarkPixelsInList(sdl), 0);
    // The click was the log's, not the game's.
    EXPECT_FALSE(window_->IsLeftDown());
    EXPECT_EQ(Stderr([&] { CallInt(log, kPut, {Str("again")}); }), "002 : again\n");
    Step();
    Between({});
    EXPECT_GT(DarkPixelsInList(sdl), 20);
}

TEST_F(LogWindowTest, EveryLogObjectWorksOnTheOneLog) {
    ASSERT_TRUE(OpenWindow());
    ScriptObject* a = Create(200);
    ScriptObject* b = Create(200);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CallInt(a, kOpen), 1);
    EXPECT_EQ(Stderr([&] {
                  CallInt(a, kPut, {Str("from a")});
                  CallInt(b, kPut, {Str("from b")});
              }),
              "001 : from a\n002 : from b\n");
    // Deleting one leaves the others usable, and creation never hands out a
    // deleted one.
    Delete(a);
    ScriptObject* c = Create(200);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Stderr([&] {
                  CallInt(b, kPut, {Str("b again")});
                  CallInt(c, kPut, {Str("from c")});
              }),
              "003 : b again\n004 : from c\n");
    EXPECT_NE(FindLog(), nullptr);
}

TEST_F(LogWindowTest, LogWindowEventsStayWithTheLog) {
    ScriptObject* log = nullptr;
    SDL_Window* sdl = OpenWindowAndLog(640, 480, &log);
    ASSERT_NE(sdl, nullptr);
    uint32_t logId = SDL_GetWindowID(sdl);
    window_->IsKeyHeld(0x1C);
    SDL_Event motion = Motion(5, 6);
    motion.motion.windowID = logId;
    SDL_Event wheel = Wheel(1);
    wheel.wheel.windowID = logId;
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, logId), WindowEvent(SDL_WINDOWEVENT_CLOSE, logId), motion, wheel,
          Key(SDL_SCANCODE_RETURN, true)});
    Step();
    EXPECT_FALSE(window_->IsKeyHeld(0x1C));  // the game window has no focus
    EXPECT_EQ(host_.quitRequests, 0);
    EXPECT_NE(window_->GetCursorX(), 5);
    EXPECT_EQ(window_->GetWheel(), 0);
    EXPECT_NE(FindLog(), nullptr);
}

}  // namespace
}  // namespace rv::test
