#include "player/pacing.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace rv::player {
namespace {

struct CountingPump : FramePump {
    bool Pump() override {
        ++calls;
        return window;
    }
    bool PumpWaiting(uint32_t) override {
        ++waits;
        return window;
    }
    int calls = 0;
    int waits = 0;
    bool window = true;
};

// The pacing state is process-wide, so the cases run as one sequence on the
// virtual clock (the test environment sets RV_VIRTUAL_CLOCK=1).
TEST(PacingTest, DefaultPeriodGivesSixtyFramesPerSecondAndSkipsAfterOverruns) {
    ASSERT_TRUE(platform::IsVirtualClock());
    CountingPump pump;
    int32_t fps = 0;
    bool skipped = false;
    // Pacing's draw-skip flag as a call's result.
    auto pace = [&](int32_t period) {
        PaceFrame(period, &fps, &skipped, pump);
        return skipped;
    };
    pace(50);  // aligns the frame clock

    std::vector<uint32_t> lengths;
    uint32_t start = platform::NowMs(), last = start;
    for (int frame = 0; frame < 60; ++frame) {
        EXPECT_FALSE(pace(50)) << "a frame that waited draws";
        uint32_t now = platform::NowMs();
        lengths.push_back(now - last);
        last = now;
    }
    EXPECT_EQ(last - start, 1000u);
    for (std::size_t i = 3; i < lengths.size(); ++i) EXPECT_EQ(lengths[i], lengths[i - 3]) << i;
    EXPECT_EQ(lengths[0] + lengths[1] + lengths[2], 50u);
    EXPECT_EQ(fps, 60);
    // One pump per 1 ms step, plus the final look at the clock: the virtual
    // clock moves only in sleeps, so pacing never waits on events there.
    EXPECT_GE(pump.calls, 1000);
    EXPECT_EQ(pump.waits, 0);

    // Without a window the wait is one sleep, and the frames end at the same
    // milliseconds.
    pump.window = false;
    pump.calls = 0;
    start = platform::NowMs();
    for (int frame = 0; frame < 60; ++frame) EXPECT_FALSE(pace(50));
    EXPECT_EQ(platform::NowMs() - start, 1000u);
    EXPECT_EQ(pump.calls, 120);

    // Work that overruns the period: pacing does not wait, and says so.
    platform::Sleep(40);
    EXPECT_TRUE(pace(50));
    EXPECT_FALSE(pace(50));
}

TEST(PacingTest, PeriodsBelowOneDoNotDivideByZeroOrHang) {
    CountingPump pump;
    int32_t fps = 0;
    bool skipped = false;
    for (int32_t period : {0, -5}) {
        uint32_t before = platform::NowMs();
        PaceFrame(period, &fps, &skipped, pump);
        PaceFrame(period, &fps, &skipped, pump);
        EXPECT_LE(platform::NowMs() - before, 2u) << period;
    }
}

}  // namespace
}  // namespace rv::player
