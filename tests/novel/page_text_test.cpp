#include "novel/page_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace rv::novel {
namespace {

std::string Set(const std::string& text) {
    PageText page;
    std::memset(page, 'x', sizeof page);
    SetPageText(page, text.c_str());
    EXPECT_EQ(page[kPageTextBytes - 1], 0);
    return page;
}

TEST(PageText, SetTextWidensAsciiDigits) {
    // A one-byte 1, a full-width 2 and a one-byte 3: three full-width digits.
    EXPECT_EQ(Set("1\x82\x51" "3"), "\x82\x50\x82\x51\x82\x52");
    EXPECT_EQ(Set("a9b"), "a\x82\x58" "b");
    // A digit read as the second byte of a character stays.
    EXPECT_EQ(Set("\x82" "1"), "\x82" "1");
    // No widening at byte 254 or later.
    const std::string full = std::string(254, 'a') + "5";
    EXPECT_EQ(Set(full), full);
}

TEST(PageText, WideningPastTheEndLosesTheLastBytes) {
    const std::string page = Set(std::string(300, '1'));
    ASSERT_EQ(page.size(), 255u);
    for (std::size_t p = 0; p < 254; p += 2) {
        EXPECT_EQ(uint8_t(page[p]), 0x82u) << p;
        EXPECT_EQ(uint8_t(page[p + 1]), 0x50u) << p;
    }
    EXPECT_EQ(page[254], '1');

    const std::string mixed = Set(std::string(250, 'a') + "12345");
    EXPECT_EQ(mixed, std::string(250, 'a') + "\x82\x50\x82\x51" "3");
}

TEST(PageText, AddTextAppendsAMarkAndWhatFits) {
    PageText page{};
    SetPageText(page, "ab");
    AppendPageText(page, "c1");
    EXPECT_STREQ(page, "ab\\c1");
    SetPageText(page, std::string(253, 'a').c_str());
    AppendPageText(page, "xyz");
    EXPECT_EQ(std::string(page), std::string(253, 'a') + "\\x");
    AppendPageText(page, "more");
    EXPECT_EQ(std::strlen(page), 255u);
}

TEST(PageText, LineBreakMarks) {
    struct Case {
        const char* text;
        std::size_t offset;  // of the mark
        int32_t cell, expected;
    };
    // Four columns.
    const Case cases[] = {
        {"\\", 0, 0, 4},                    // at the start: the first row stays empty
        {"\x82\xA0\\", 2, 1, 4},            // inside a row: the next row
        {"\x82\xA0\x82\xA0\x82\xA0\x82\xA0\\", 8, 4, 4},  // right after a full row: nothing
        {"\\\\", 1, 4, 8},                  // two in a row: an empty row
        {"\x83\x5C\\", 2, 4, 4},            // a 0x5C second byte is no mark
        {"\x82\xA0\\", 2, 5, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(CellAfterMark(c.text, c.offset, c.cell, 4), c.expected) << c.text;
}

TEST(PageText, CellsOfTheDefaultFont) {
    const CellLayout cells{16, 32, 32, CellLayout::ColumnsFor(32, 800 - 32, 16)};
    EXPECT_EQ(cells.CellSize(), 37);
    EXPECT_EQ(cells.columns, 19);
    EXPECT_EQ(cells.X(0), 35);
    EXPECT_EQ(cells.Y(0), 35);
    EXPECT_EQ(cells.X(18), 35 + 18 * 37);
    EXPECT_EQ(cells.X(19), 35);
    EXPECT_EQ(cells.Y(19), 35 + 37);
    // A rectangle narrower than a cell still has one column.
    EXPECT_EQ(CellLayout::ColumnsFor(0, 10, 16), 1);
    EXPECT_EQ(CellLayout::ColumnsFor(32, -32, 16), 1);
    // Rectangles and sizes out of all measure stay within 32 bits.
    EXPECT_EQ(CellLayout::ColumnsFor(INT32_MIN, INT32_MAX, 16), CellLayout::kMaxColumns);
    EXPECT_EQ(CellLayout::FontSize(2000000000), CellLayout::kMaxFontSize);
    EXPECT_EQ(CellLayout::FontSize(-5), 1);
    const CellLayout far{CellLayout::kMaxFontSize, INT32_MAX, INT32_MAX, CellLayout::kMaxColumns};
    EXPECT_EQ(far.X(CellLayout::kMaxColumns - 1), INT32_MAX);
    EXPECT_EQ(far.Y(255 * CellLayout::kMaxColumns), INT32_MAX);
}

}  // namespace
}  // namespace rv::novel
