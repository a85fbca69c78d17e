// An X protocol error on SDL's own display, of the kind SDL 2 itself can
// cause (an event sent to a window that is gone), is noted and the process
// goes on; with Xlib's own handler the test process would end here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/x_errors.h"
#include "tests/support/ci.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros clash with names in the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

// This binary starts SDL's X11 back-end itself: libdbus, which it starts,
// keeps one buffer that nothing frees (as x11_leaks.supp says for the games).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace rv::test {
namespace {

// A variable of the environment set for one scope, as it was afterwards.
class EnvironmentFor {
public:
    EnvironmentFor(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentFor() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(XErrors, AnEventSentToAWindowThatIsGoneIsNotedAndThePlayerGoesOn) {
    if (!OnPath("Xvfb")) {
        if (OnCi()) FAIL() << "Xvfb is not installed on CI";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.Start("640x480x24", &error)) << error;
    const EnvironmentFor onServer("DISPLAY", xvfb.Display()), onX11("SDL_VIDEODRIVER", "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::KeepXErrorsFromEndingTheProcess();
    SDL_Window* window = SDL_CreateWindow("x errors", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    Display* display = info.info.x11.display;
    // A window id of this client that was never made.
    const Window gone = info.info.x11.window + 1000;

    testing::internal::CaptureStderr();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(display, gone, False, NoEventMask, &event);
    XSync(display, False);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find("X error 3 on request 25.0"), std::string::npos) << said;  // BadWindow, SendEvent
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace rv::test
