// Pacing on the real clock with a window that waits for its events: frames
// keep their lengths (17, 17, 16 ms at the default period), each event that
// arrives during a wait is pumped at once in a step of its own, and the wait
// for the rest of a frame is one step instead of a step every millisecond.
// This binary runs with RV_VIRTUAL_CLOCK=0.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "player/pacing.h"

namespace rv::player {
namespace {

// A window on the real clock whose events arrive at given milliseconds. Like
// the window's queue it hands out one event per pump step; a wait ends when
// an event arrives and takes it, and does not wait while one is due.
struct ArrivingEvents : FramePump {
    bool Pump() override {
        ++pumps;
        TakeDue();
        return true;
    }
    bool PumpWaiting(uint32_t ms) override {
        ++waits;
        if (!offersWait) return false;
        uint32_t now = platform::NowMs();
        if (next < arrivals.size() && arrivals[next] - now < ms) {
            if (arrivals[next] > now) platform::Sleep(arrivals[next] - now);
        } else {
            platform::Sleep(ms);
        }
        TakeDue();
        return true;
    }
    void TakeDue() {
        if (next < arrivals.size() && int32_t(platform::NowMs() - arrivals[next]) >= 0) {
            handledAt.push_back(platform::NowMs());
            ++next;
        }
    }

    bool offersWait = true;
    std::vector<uint32_t> arrivals;  // clock times, ascending
    std::vector<uint32_t> handledAt;
    std::size_t next = 0;
    int pumps = 0, waits = 0;
};

struct Frames {
    std::vector<uint32_t> ends;  // the clock at each frame's end
    std::vector<bool> skipped;   // the draw-skip flag pacing left
};

// A frame of the shortest period leaves no remainder, so the frames after it
// start on the exact grid.
uint32_t AlignFrameClock(FramePump& pump) {
    int32_t fps = 0;
    bool skipped = false;
    PaceFrame(1, &fps, &skipped, pump);
    return platform::NowMs();
}

// Paces `count` frames of the default period after aligning the frame clock;
// ends[0] is the aligned start.
Frames PaceFrames(int count, ArrivingEvents& pump) {
    int32_t fps = 0;
    bool skipped = false;
    Frames frames;
    frames.ends.push_back(AlignFrameClock(pump));
    for (int i = 0; i < count; ++i) {
        PaceFrame(50, &fps, &skipped, pump);
        frames.ends.push_back(platform::NowMs());
        frames.skipped.push_back(skipped);
    }
    return frames;
}

// How late each frame ended against the exact grid of 50/3 ms frames; a
// frame that ended early gives a negative lateness.
std::vector<int> Lateness(const Frames& frames) {
    std::vector<int> late;
    for (std::size_t k = 1; k < frames.ends.size(); ++k)
        late.push_back(int(frames.ends[k] - frames.ends[0]) - int((k * 50 + 2) / 3));
    return late;
}

void ExpectOnTheGrid(const Frames& frames) {
    ASSERT_FALSE(frames.skipped.empty());
    std::vector<int> late = Lateness(frames);
    for (std::size_t k = 0; k < late.size(); ++k) {
        EXPECT_GE(late[k], 0) << "frame " << k << " ended early";
        // A late wake-up is caught up by the carried remainder, never lost.
        EXPECT_LE(late[k], 16) << "frame " << k;
        EXPECT_FALSE(frames.skipped[k]) << "frame " << k << " waited, so it draws";
    }
    // Wake-ups come a little late on a busy machine; the frames still keep to
    // the grid instead of drifting from it.
    std::vector<int> sorted = late;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    EXPECT_LE(sorted[sorted.size() / 2], 2) << "most frames end at their millisecond or just after it";
}

TEST(PacingWaitTest, QuietFramesKeepTheirLengthsWithOneWaitEach) {
    ASSERT_FALSE(platform::IsVirtualClock());
    ArrivingEvents pump;
    Frames frames = PaceFrames(60, pump);
    ExpectOnTheGrid(frames);
    // Per frame one step: the wait for the rest of it (the aligning frame may
    // have had no time left to wait).
    EXPECT_LE(pump.pumps, 1);
    EXPECT_GE(pump.waits, 60);
    EXPECT_LE(pump.waits, 61);
}

TEST(PacingWaitTest, EventsDuringTheWaitArePumpedAtOnceAndFramesStillEndOnTime) {
    ArrivingEvents pump;
    // Start on a fresh frame, then lay events into the coming frames: two at
    // the same millisecond (the second is queued behind the first), and
    // single ones in later frames.
    int32_t fps = 0;
    bool skipped = false;
    uint32_t start = AlignFrameClock(pump);
    pump.arrivals = {start + 5, start + 5, start + 25, start + 58, start + 61};
    Frames frames;
    frames.ends.push_back(start);
    for (int i = 0; i < 12; ++i) {
        PaceFrame(50, &fps, &skipped, pump);
        frames.ends.push_back(platform::NowMs());
        frames.skipped.push_back(skipped);
    }
    ExpectOnTheGrid(frames);
    ASSERT_EQ(pump.handledAt.size(), pump.arrivals.size());
    for (std::size_t i = 0; i < pump.arrivals.size(); ++i) {
        uint32_t arrival = pump.arrivals[i], handled = pump.handledAt[i];
        EXPECT_GE(handled, arrival) << i;
        // Handled within the frame it arrived in, so the next frame's script
        // sees it, as with a pump every millisecond.
        auto frameOf = [&](uint32_t t) {
            return std::lower_bound(frames.ends.begin(), frames.ends.end(), t) - frames.ends.begin();
        };
        EXPECT_EQ(frameOf(handled), frameOf(arrival)) << "event " << i;
    }
    // One wait per frame, and one more for every event.
    EXPECT_LE(pump.pumps, 1);
    EXPECT_LE(pump.waits, 13 + int(pump.arrivals.size()));
}

TEST(PacingWaitTest, OverrunSkipsTheNextDrawAndStillPumpsOnce) {
    ArrivingEvents pump;
    int32_t fps = 0;
    bool skipped = false;
    // The process's first frame (each test runs in a process of its own) has
    // nothing to keep time with: it neither waits nor, however long its work
    // took, makes the next frame skip its drawing.
    platform::Sleep(40);
    PaceFrame(50, &fps, &skipped, pump);
    EXPECT_FALSE(skipped);
    EXPECT_EQ(pump.waits, 0);
    platform::Sleep(40);  // work longer than the period
    const int waits = pump.waits, pumps = pump.pumps;
    PaceFrame(50, &fps, &skipped, pump);
    EXPECT_TRUE(skipped);
    // No time to wait, but the frame boundary still passes.
    EXPECT_EQ(pump.waits, waits);
    EXPECT_EQ(pump.pumps, pumps + 1);
    PaceFrame(50, &fps, &skipped, pump);
    EXPECT_FALSE(skipped);
}

// A window plug-in without the wait: pacing pumps in 1 ms steps as before.
TEST(PacingWaitTest, WindowWithoutTheWaitIsPumpedEveryMillisecond) {
    ArrivingEvents pump;
    pump.offersWait = false;
    Frames frames = PaceFrames(6, pump);
    ExpectOnTheGrid(frames);
    EXPECT_GE(pump.pumps, 6 * 8);
}

}  // namespace
}  // namespace rv::player
