/*
 * Checks the numbering, order and length limit of the log's lines on LogLines alone, without a
 * window.
 */
#include "window/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rv::window {
namespace {

// Clear empties the list but not the counter, so "d" becomes 004. A null text still takes a number
// and gives an empty line.
TEST(LogLinesTest, NumbersLinesAndCountsOnAcrossClear) {
    LogLines log;
    EXPECT_EQ(log.Add("a"), "001 : a");
    EXPECT_EQ(log.Add("b"), "002 : b");
    EXPECT_EQ(log.Add("c"), "003 : c");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"001 : a", "002 : b", "003 : c"}));
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
    log.Add("d");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"004 : d"});
    EXPECT_EQ(log.Add(nullptr), "005 : ");
}

// Numbers are padded to three digits only. "1000 : " follows "100 : " because a space sorts before
// "0".
TEST(LogLinesTest, SortsByBytesSoLine1000FollowsLine100) {
    LogLines log;
    for (int i = 1; i <= 1001; ++i) log.Add(i % 2 ? "odd" : "EVEN");
    const auto& lines = log.Lines();
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    auto at = std::find(lines.begin(), lines.end(), "1000 : EVEN");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "100 : EVEN");
    EXPECT_EQ(*(at + 1), "1001 : odd");
    EXPECT_EQ(*(at + 2), "101 : odd");
    EXPECT_EQ(lines.front(), "001 : odd");
    EXPECT_EQ(lines.back(), "999 : odd");
}

// The limit includes the prefix: "001 : " takes 6 bytes, which leaves 249.
TEST(LogLinesTest, CutsLinesAt255Bytes) {
    LogLines log;
    const std::string& line = log.Add(std::string(300, 'x').c_str());
    EXPECT_EQ(line, "001 : " + std::string(249, 'x'));
}

}  // namespace
}  // namespace rv::window
