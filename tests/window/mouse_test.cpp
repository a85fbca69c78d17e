/*
 * Feeds mouse events to the window object and checks the buttons, cursor and wheel it reports,
 * read directly or through the script calls. Step stands for one frame; where the order inside a
 * frame matters, events are pushed to SDL's queue and PumpMessage is called by hand. The object
 * can also move the cursor itself, a part of the way per frame, and kActive tells whether such a
 * move is under way.
 */
#include "tests/window/window_fixture.h"

namespace rv::test {
namespace {

using MouseTest = WindowPluginTest;

// One button's three answers at one moment. They do not exclude each other: a fresh click is both
// down and click.
struct Buttons {
    bool up, down, click;
};

// The braces fill the fields by position, so the calls must keep the order up, down, click.
Buttons Left(WindowService* w) { return {w->IsLeftUp(), w->IsLeftDown(), w->IsLeftClick()}; }
Buttons Right(WindowService* w) { return {w->IsRightUp(), w->IsRightDown(), w->IsRightClick()}; }

// As a macro it reports a failure at the test's own line. The reading is taken once, and the
// do/while makes the whole a single statement.
#define EXPECT_BUTTONS(actual, u, d, c)                                              \
    do {                                                                             \
        Buttons b = (actual);                                                        \
        EXPECT_EQ(b.up, u) << "up";                                                  \
        EXPECT_EQ(b.down, d) << "down";                                              \
        EXPECT_EQ(b.click, c) << "click";                                            \
    } while (0)

TEST_F(MouseTest, LoneClickIsDownAndClickThenUpOneFrameLater) {
    ASSERT_TRUE(OpenWindow());
    // Before the first boundary the right button reads as just released.
    EXPECT_BUTTONS(Right(window_), true, false, false);
    EXPECT_EQ(CallInt(window_, kRightUp), 1);

    Step({Button(true, SDL_BUTTON_LEFT), Button(false, SDL_BUTTON_LEFT)});
    EXPECT_BUTTONS(Left(window_), false, true, true);
    EXPECT_EQ(CallInt(window_, kLeftDown), 1);
    EXPECT_EQ(CallInt(window_, kLeftClick), 1);
    // The right button's initial up has gone with the first frame boundary.
    EXPECT_BUTTONS(Right(window_), false, false, false);
    Step();
    EXPECT_BUTTONS(Left(window_), true, false, false);
    EXPECT_EQ(CallInt(window_, kLeftUp), 1);
    Step();
    EXPECT_BUTTONS(Left(window_), false, false, false);
}

// The second press comes where the first one's up was due. It reads as down again but not as a
// click, and the up waits for a frame without a press.
TEST_F(MouseTest, PressInTheNextIntervalIsDownWithoutClick) {
    ASSERT_TRUE(OpenWindow());
    Step({Button(true, SDL_BUTTON_RIGHT), Button(false, SDL_BUTTON_RIGHT)});
    EXPECT_BUTTONS(Right(window_), false, true, true);
    Step({Button(true, SDL_BUTTON_RIGHT), Button(false, SDL_BUTTON_RIGHT)});
    EXPECT_BUTTONS(Right(window_), false, true, false);
    EXPECT_EQ(CallInt(window_, kRightClick), 0);
    EXPECT_EQ(CallInt(window_, kRightDown), 1);
    Step();
    EXPECT_BUTTONS(Right(window_), true, false, false);
}

// Down marks the press and not the holding, so it is true for one frame however long the button
// stays down.
TEST_F(MouseTest, HeldButtonIsDownInOneFrameOnly) {
    ASSERT_TRUE(OpenWindow());
    // Two presses in one interval still make one.
    Step({Button(true, SDL_BUTTON_LEFT), Button(true, SDL_BUTTON_LEFT)});
    EXPECT_BUTTONS(Left(window_), false, true, true);
    for (int frame = 0; frame < 5; ++frame) {
        Step();
        EXPECT_FALSE(window_->IsLeftDown()) << "frame " << frame;
    }
    // The release gives no up of its own: up is due one frame after the press, whether the button
    // is still held or not.
    Step({Button(false, SDL_BUTTON_LEFT)});
    EXPECT_BUTTONS(Left(window_), false, false, false);
}

// Events waiting in SDL's queue, of any type.
int Queued() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }

TEST_F(MouseTest, OneEventPerPumpStepAndCursorFromMotion) {
    ASSERT_TRUE(OpenWindow());
    // They must be drained first, or the pump steps below would take them ahead of the pushed
    // ones.
    Between({});  // the events of the window's creation
    SDL_Event a = Motion(10, 20), press = Button(true, SDL_BUTTON_LEFT), b = Motion(300, 200);
    for (SDL_Event* e : {&a, &press, &b}) SDL_PushEvent(e);
    window_->PumpMessage();
    EXPECT_EQ(window_->GetCursorX(), 10);
    EXPECT_EQ(window_->GetCursorY(), 20);
    EXPECT_FALSE(window_->IsLeftDown());
    window_->PumpMessage();
    EXPECT_TRUE(window_->IsLeftDown());
    // The press leaves the cursor alone, and the motion queued behind it waits for the next pump
    // step.
    EXPECT_EQ(window_->GetCursorX(), 10);
    window_->PumpMessage();
    EXPECT_EQ(CallInt(window_, kCursorX), 300);
    EXPECT_EQ(CallInt(window_, kCursorY), 200);
}

// A fast mouse while a frame is busy: the motion queued in a row is one pump
// step, the last position counts, and what came between keeps its place.
TEST_F(MouseTest, BurstOfMotionIsOneStepAndOtherEventsKeepTheirOrder) {
    ASSERT_TRUE(OpenWindow());
    window_->IsKeyHeld(0x39);  // watch SPACE
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    auto burst = [&](int from) {
        for (int i = 0; i < 2500; ++i) {
            // The position tells which motion counted: number 2499 lies at 579, 3 and number 4999
            // at 519, 7.
            SDL_Event m = Motion((from + i) % 640, (from + i) / 640);
            ASSERT_EQ(SDL_PushEvent(&m), 1);
        }
    };
    burst(0);
    SDL_Event press = Button(true, SDL_BUTTON_LEFT, 1, 1);
    SDL_PushEvent(&press);
    burst(2500);
    SDL_Event space = Key(SDL_SCANCODE_SPACE, true);
    SDL_PushEvent(&space);
    // 2500 motions, a press, 2500 motions and a key. The counts below hold only if SDL's queue
    // took them all.
    ASSERT_EQ(Queued(), 5002);

    window_->PumpMessage();
    EXPECT_EQ(window_->GetCursorX(), 2499 % 640);
    EXPECT_EQ(window_->GetCursorY(), 2499 / 640);
    EXPECT_FALSE(window_->IsLeftDown());
    // The first step took the 2500 motions and stopped at the press: 5002 - 2500 = 2502.
    EXPECT_EQ(Queued(), 2502);
    window_->PumpMessage();
    EXPECT_TRUE(window_->IsLeftDown());
    // The press was sent at 1, 1, yet the cursor stays where the last motion put it.
    EXPECT_EQ(window_->GetCursorX(), 2499 % 640);
    window_->PumpMessage();
    EXPECT_EQ(window_->GetCursorX(), 4999 % 640);
    EXPECT_EQ(window_->GetCursorY(), 4999 / 640);
    EXPECT_EQ(Queued(), 1);
    window_->PumpMessage();
    EXPECT_EQ(Queued(), 0);
    window_->Update();
    EXPECT_TRUE(window_->IsKeyPressed(0x39));
    EXPECT_TRUE(window_->IsLeftClick());
}

// Only the direction of a turn counts: -3 reads as -1 and 2 as 1. A frame without a turn reads 0.
TEST_F(MouseTest, WheelTurnsBetweenFramesAreSeenInTheNextFrame) {
    ASSERT_TRUE(OpenWindow());
    Step({Wheel(-3)});
    EXPECT_EQ(window_->GetWheel(), -1);
    Step({Wheel(2)});
    EXPECT_EQ(CallInt(window_, kCursorZ), 1);
    Step();
    EXPECT_EQ(window_->GetWheel(), 0);
}

// A cursor move and the positions it must pass: one visit per frame, the last one being the
// target.
struct Glide {
    int startX, startY, targetX, targetY, frames;
    std::vector<std::pair<int, int>> visits;
};

// The cut applies to the position and not to the distance covered: from 200 to 100 in 3 frames,
// the first stop is 200 - 33.3 = 166.7, cut to 166. Cutting the distance would give 167.
TEST_F(MouseTest, GlideVisitsEveryStepAndMovesTheSystemCursor) {
    ASSERT_TRUE(OpenWindow());
    const Glide glides[] = {
        {0, 0, 100, 40, 4, {{25, 10}, {50, 20}, {75, 30}, {100, 40}}},
        // Fractions are cut toward zero, also below the start.
        {0, 0, 100, 50, 3, {{33, 16}, {66, 33}, {100, 50}}},
        {200, 100, 100, 0, 3, {{166, 66}, {133, 33}, {100, 0}}},
    };
    for (const Glide& g : glides) {
        SCOPED_TRACE(::testing::Message() << "to " << g.targetX << "," << g.targetY);
        Step({Motion(g.startX, g.startY)});
        window_->GlideCursor(g.targetX, g.targetY, g.frames);
        for (auto [x, y] : g.visits) {
            // Asked before the Step, so the move must still count as active ahead of its last
            // step.
            EXPECT_EQ(CallInt(window_, kActive), 1);
            Step();
            EXPECT_EQ(window_->GetCursorX(), x);
            EXPECT_EQ(window_->GetCursorY(), y);
        }
        EXPECT_EQ(CallInt(window_, kActive), 0);
        int x = -1, y = -1;
        // SDL's own mouse position must have followed, not just the numbers the object reports.
        SDL_GetMouseState(&x, &y);
        EXPECT_EQ(x, g.targetX);
        EXPECT_EQ(y, g.targetY);
        Step();
        EXPECT_EQ(window_->GetCursorX(), g.targetX);
    }
}

TEST_F(MouseTest, SetCursorWithoutFramesArrivesAtTheNextFrame) {
    ASSERT_TRUE(OpenWindow());
    EXPECT_EQ(CallInt(window_, kSetCursor, {Int(320)}), 1);  // one argument: nothing
    EXPECT_EQ(CallInt(window_, kActive), 0);
    // Without a frame count the move takes a single frame. The y given as a string works like a
    // number.
    EXPECT_EQ(CallInt(window_, kSetCursor, {Int(320), Str("240")}), 1);
    EXPECT_EQ(CallInt(window_, kActive), 1);
    Step();
    EXPECT_EQ(CallInt(window_, kActive), 0);
    EXPECT_EQ(window_->GetCursorX(), 320);
    EXPECT_EQ(window_->GetCursorY(), 240);
}

TEST_F(MouseTest, StateBeforeAnyWindow) {
    ScriptObject* object = Create(100);
    ASSERT_NE(object, nullptr);
    auto* w = static_cast<WindowService*>(object);
    EXPECT_EQ(w->GetWindowHandle(), nullptr);
    EXPECT_EQ(w->IsWindowCreated(), 0);
    EXPECT_EQ(w->GetClientWidth(), 100);
    EXPECT_EQ(w->GetClientHeight(), 100);
    EXPECT_EQ(w->GetCursorX(), 0);
    EXPECT_EQ(w->GetCursorY(), 1);
    EXPECT_TRUE(w->IsRightUp());
    // Even without a window a single pump step passes a frame boundary, which ends the right
    // button's initial up.
    w->PumpMessage();
    EXPECT_FALSE(w->IsRightUp());  // the boundary passed
}

}  // namespace
}  // namespace rv::test
