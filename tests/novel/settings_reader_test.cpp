/*
 * Reads short settings texts and checks what is stored under the names given to the reader's
 * constructor. Most cases are rows of one table, run through a reader with four fixed names and
 * checked first for presence, then for type or text. Values stay text, and a name without a value
 * becomes Integer 0. The remaining tests cover cut tokens, the limits of the input, names outside
 * the table and the conversion of a value to a colour.
 */
#include "novel/settings_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace rv::novel {
namespace {

// A value that is not a string comes back as its type number in angle brackets, so a wrong type
// fails the comparison visibly and its text is not touched.
std::string TextValue(const SettingsReader& reader, const char* key) {
    Value v = reader.Get(key);
    return v.type == kString ? std::string(v.text) : "<" + std::to_string(v.type) + ">";
}

// The length passed includes the terminating zero, which also ends the reading.
SettingsReader ReadText(const std::string& text) {
    SettingsReader reader{"NovelLeft", "NovelTop", "#Hidden", "Name"};
    reader.Read(text.c_str(), text.size() + 1);
    return reader;
}

struct LineCase {
    const char* text;
    const char* key;
    const char* expected;  // the stored text, or "<absent>" / "<0>" for Integer 0
};

class SettingsLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingsLines, StoreWhatTheLineSays) {
    const LineCase& c = GetParam();
    SettingsReader reader = ReadText(c.text);
    const std::string expected = c.expected;
    if (expected == "<absent>") {
        EXPECT_FALSE(reader.IsPresent(c.key)) << c.text;
        return;
    }
    ASSERT_TRUE(reader.IsPresent(c.key)) << c.text;
    if (expected == "<0>") {
        Value v = reader.Get(c.key);
        EXPECT_EQ(v.type, kInteger);
        EXPECT_EQ(v.integer, 0);
    } else {
        EXPECT_EQ(TextValue(reader, c.key), expected) << c.text;
    }
}

// Blanks, tabs, commas and equal signs separate tokens, and only the first token after the name is
// stored. A later line replaces an earlier one, and names match by exact case. A # makes a comment
// only as the very first character of a line, so one blank before it turns #Hidden into an
// ordinary name.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsLines, ::testing::Values(
    LineCase{"NovelLeft,40", "NovelLeft", "40"},
    LineCase{"NovelLeft = 40", "NovelLeft", "40"},
    LineCase{"\tNovelLeft==,\t 40  ", "NovelLeft", "40"},
    LineCase{"NovelLeft 40 50 60", "NovelLeft", "40"},
    LineCase{"NovelLeft", "NovelLeft", "<0>"},
    LineCase{"NovelLeft 1\nNovelLeft 2", "NovelLeft", "2"},
    LineCase{"NovelLeft 1\r\nNovelTop 2\r\n", "NovelTop", "2"},
    LineCase{"NovelLeft 1\rNovelTop 2", "NovelLeft", "1"},
    LineCase{"NovelLeft 7", "NovelTop", "<absent>"},
    LineCase{"novelleft 7", "NovelLeft", "<absent>"},
    LineCase{"Unknown 3\nNovelTop 4", "NovelTop", "4"},
    LineCase{"#NovelLeft 5", "NovelLeft", "<absent>"},
    LineCase{"#Hidden 5", "#Hidden", "<absent>"},
    LineCase{" #Hidden 5", "#Hidden", "5"},
    LineCase{" \t \nName \x83\x5C\x82\xA0", "Name", "\x83\x5C\x82\xA0"},
    LineCase{"NovelTop 9 # a note", "NovelTop", "9"}));

TEST(SettingsReader, LongTokensAreCutAndTheLastLineNeedsNoBreak) {
    SettingsReader reader = ReadText("NovelTop 1\nName " + std::string(300, 'x'));
    EXPECT_EQ(TextValue(reader, "Name"), std::string(255, 'x'));
    EXPECT_EQ(reader.GetInteger("NovelTop"), 1);
}

TEST(SettingsReader, ReadsNoFurtherThanTheGivenLengthOrItsFirstZero) {
    SettingsReader reader{"A", "B"};
    const char unterminated[] = {'A', ' ', '1', '\n', 'B', ' ', '2'};
    // Four bytes end with the line break after "A 1"; the fifth, read below, is a B with nothing
    // behind it.
    reader.Read(unterminated, 4);
    EXPECT_EQ(reader.GetInteger("A"), 1);
    EXPECT_FALSE(reader.IsPresent("B"));
    reader.Read(unterminated, 5);
    EXPECT_EQ(reader.Get("B").type, kInteger);  // "B" without its value

    SettingsReader second{"A", "B"};
    const char withZero[] = "A 3\0B 4";
    // The size covers "B 4" too, but the zero after the 3 ends the reading before it.
    second.Read(withZero, sizeof withZero);
    EXPECT_EQ(second.GetInteger("A"), 3);
    EXPECT_FALSE(second.IsPresent("B"));
    // Null input leaves the values read earlier in place.
    second.Read(nullptr, 100);
    EXPECT_EQ(second.GetInteger("A"), 3);
}

TEST(SettingsReader, NamesOutsideTheTableReadAsZero) {
    SettingsReader reader = ReadText("Other 5");
    Value v = reader.Get("Other");
    EXPECT_EQ(v.type, kInteger);
    EXPECT_EQ(v.integer, 0);
    EXPECT_FALSE(reader.IsPresent("Other"));
    // A name in the table that no line has set reads as unfilled, unlike one outside the table.
    EXPECT_EQ(reader.Get("NovelLeft").type, kUnfilled);
}

// Only the low 32 bits remain, so nine digits lose the first: 123456789 gives 0x23456789. In
// "0xG1" the G adds nothing and the result is 1. A value that is no string gives 0.
TEST(ColourValue, HexadecimalWithOrWithoutPrefix) {
    struct Case {
        Value value;
        uint32_t expected;
    };
    const Case cases[] = {
        {Value::String("0xCCFFFFFF"), 0xCCFFFFFFu}, {Value::String("CCFFFFFF"), 0xCCFFFFFFu},
        {Value::String("0Xccffffff"), 0xCCFFFFFFu}, {Value::String("ff"), 0xFFu},
        {Value::String("123456789"), 0x23456789u},  {Value::String("0xG1"), 0x01u},
        {Value::String(""), 0u},                    {Value::Integer(0), 0u},
    };
    for (const Case& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.value.type == kString ? c.value.text : "<int>");
        EXPECT_EQ(ColourValue(c.value), c.expected) << text;
    }
}

}  // namespace
}  // namespace rv::novel
