/*
 * Checks that heap blocks report the exact size asked for, start zeroed, keep their content when
 * resized and survive a failed resize.
 */
#include <gtest/gtest.h>

#include "platform/heap.h"

namespace rv::platform {
namespace {

TEST(HeapTest, SizeIsExactAndGrowthZeroFills) {
    auto* p = static_cast<uint8_t*>(HeapAlloc(100));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeapSize(p), 100u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    // Filling with 7 tells kept bytes from the zeroes that growth must add from byte 100 on.
    std::memset(p, 7, 100);
    p = static_cast<uint8_t*>(HeapReAlloc(p, 5000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeapSize(p), 5000u);
    EXPECT_EQ(p[99], 7);
    for (int i = 100; i < 5000; ++i) ASSERT_EQ(p[i], 0);
    p = static_cast<uint8_t*>(HeapReAlloc(p, 10));
    EXPECT_EQ(HeapSize(p), 10u);
    EXPECT_EQ(p[9], 7);
    HeapFree(p);
    HeapFree(nullptr);
    EXPECT_EQ(HeapSize(nullptr), 0u);
}

TEST(HeapTest, ImpossibleSizesFailCleanly) {
    EXPECT_EQ(HeapAlloc(SIZE_MAX), nullptr);
    void* p = HeapAlloc(8);
    // A failed resize leaves the old block valid, so it must still be freed.
    EXPECT_EQ(HeapReAlloc(p, SIZE_MAX - 4), nullptr);
    EXPECT_EQ(HeapSize(p), 8u);
    HeapFree(p);
}

}  // namespace
}  // namespace rv::platform
