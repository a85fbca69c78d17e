// WaitMessage: the pump step that first waits for the next event or for its
// time, which the player uses while a frame waits.
#include <chrono>
#include <thread>

#include "tests/window/window_fixture.h"

namespace rv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using WaitTest = WindowPluginTest;

int Queued() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }

TEST_F(WaitTest, PluginOffersTheWait) {
    auto count = reinterpret_cast<ServiceOperationCountExport>(platform::FindExport(library_, 101));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 21);
}

TEST_F(WaitTest, QueuedEventsAreTakenAtOnceOneStepEach) {
    ASSERT_TRUE(OpenWindow());
    window_->IsKeyHeld(0x1C);  // watch ENTER
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    for (SDL_Event e : {Button(true, SDL_BUTTON_LEFT), Motion(5, 6), Motion(7, 8), Key(SDL_SCANCODE_RETURN, true)})
        ASSERT_EQ(SDL_PushEvent(&e), 1);

    auto start = Clock::now();
    window_->WaitMessage(20000);  // the frame boundary, then the press
    EXPECT_TRUE(window_->IsLeftDown());
    EXPECT_EQ(Queued(), 3);
    window_->WaitMessage(20000);  // both motions
    EXPECT_EQ(window_->GetCursorX(), 7);
    EXPECT_EQ(window_->GetCursorY(), 8);
    EXPECT_EQ(Queued(), 1);
    window_->WaitMessage(20000);
    EXPECT_EQ(Queued(), 0);
    // None of the three waited for its time.
    EXPECT_LT(Clock::now() - start, 10s);
    window_->Update();
    EXPECT_TRUE(window_->IsKeyPressed(0x1C));
    EXPECT_TRUE(window_->IsLeftClick());
}

// A click while the frame waits wakes the wait, which handles it, and the
// next frame sees it: the same frame as with a pump every millisecond.
TEST_F(WaitTest, EventArrivingDuringTheWaitEndsItAndCountsInTheNextFrame) {
    ASSERT_TRUE(OpenWindow());
    Between({});
    window_->Update();
    window_->PumpMessage();  // the frame boundary: the frame now waits
    std::thread user([&] {
        std::this_thread::sleep_for(50ms);
        SDL_Event press = Button(true, SDL_BUTTON_LEFT);
        SDL_PushEvent(&press);
    });
    auto start = Clock::now();
    window_->WaitMessage(30000);
    auto waited = Clock::now() - start;
    user.join();
    EXPECT_TRUE(window_->IsLeftDown()) << "the wait handled the press";
    EXPECT_LT(waited, 15s);
    window_->Update();
    EXPECT_TRUE(window_->IsLeftClick());
}

TEST_F(WaitTest, QuietWaitLastsItsTimeAndPassesTheFrameBoundary) {
    ASSERT_TRUE(OpenWindow());
    Step({Button(true, SDL_BUTTON_LEFT)});
    EXPECT_TRUE(window_->IsLeftClick());
    auto start = Clock::now();
    window_->WaitMessage(40);
    EXPECT_GE(Clock::now() - start, 30ms);
    // The press moved to the interval before.
    EXPECT_TRUE(window_->IsLeftUp());
    EXPECT_FALSE(window_->IsLeftDown());
}

}  // namespace
}  // namespace rv::test
