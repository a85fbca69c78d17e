#include <gtest/gtest.h>

#include "platform/clock.h"

namespace rv::platform {
namespace {

// The test environment sets RV_VIRTUAL_CLOCK=1.
TEST(ClockTest, VirtualClockMovesOnlyWhenSleeping) {
    ASSERT_TRUE(IsVirtualClock());
    uint32_t start = NowMs();
    EXPECT_EQ(NowMs(), start);
    Sleep(1);
    Sleep(16);
    EXPECT_EQ(NowMs(), start + 17);
}

}  // namespace
}  // namespace rv::platform
