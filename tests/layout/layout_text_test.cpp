// The line reader: line ends, skipped lines, fields, numbers, colours and
// keywords, as a table of texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/layout_text.h"

namespace rv::layout {
namespace {

using Lines = std::vector<std::vector<std::string>>;

// The fields of every line that is not skipped.
Lines Read(std::string_view text) {
    Lines lines;
    std::size_t at = 0;
    LayoutLine line;
    // The reader moves `at` on by itself. A skipped line still returns true with a count of 0, so
    // it must be passed over rather than taken as the end.
    while (ReadLayoutLine(text, &at, &line)) {
        if (line.count == 0) continue;
        std::vector<std::string> fields;
        for (int32_t i = 0; i < line.count; ++i) fields.emplace_back(line.Field(i));
        lines.push_back(fields);
    }
    return lines;
}

TEST(LayoutText, LinesAndFields) {
    using namespace std::string_literals;
    const std::string field300(300, 'x');
    // The texts are std::string with the s suffix where they hold zero bytes, since a plain
    // literal would stop at the first one. Such a byte inside a line only ends that line; at the
    // start of a line it ends the whole text.
    struct Case {
        const char* what;
        std::string text;
        Lines lines;
    } cases[] = {
        {"LF, CR LF and CR", "1\nImage a.png\r\nClick go\rEnd", {{"1"}, {"Image", "a.png"}, {"Click", "go"}, {"End"}}},
        {"separators run together", "Image,a.png,,0,,10,20", {{"Image", "a.png", "0", "10", "20"}}},
        {"separators at both ends", " \t,Click , go,\t ", {{"Click", "go"}}},
        {"blank lines", "a\n \t \n\n\r\nb", {{"a"}, {"b"}}},
        {"comment only in the first byte", ";Image x\n  ;Image y", {{";Image", "y"}}},
        {"a zero byte ends a line", "Click go\0Text hi"s, {{"Click", "go"}, {"Text", "hi"}}},
        {"a zero byte starting a line ends the text", "Click go\n\0Text hi"s, {{"Click", "go"}}},
        {"the text ends at a zero byte at its start", "\0Click go"s, {}},
        {"a long field keeps 255 bytes", "Click " + field300 + " b", {{"Click", std::string(255, 'x'), "b"}}},
        {"CP932 trail bytes are no separators", "Text \x83\x5C\x95\x5C", {{"Text", "\x83\x5C\x95\x5C"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.lines) << c.what;
}

TEST(LayoutText, NeverReadsPastTheText) {
    // The last line ends with the data, without a terminator behind it.
    const std::vector<char> bytes = {'C', 'l', 'i', 'c', 'k', ' ', 'g', 'o'};
    EXPECT_EQ(Read(std::string_view(bytes.data(), bytes.size())), (Lines{{"Click", "go"}}));
    // The final o is still in memory behind the view, so reading past the given length would show
    // up as "go".
    EXPECT_EQ(Read(std::string_view(bytes.data(), 7)), (Lines{{"Click", "g"}}));
}

// Reads just the first line, which must exist. The tests put a dummy keyword k in field 0, so the
// value under test is field 1.
LayoutLine LineOf(std::string_view text) {
    std::size_t at = 0;
    LayoutLine line;
    EXPECT_TRUE(ReadLayoutLine(text, &at, &line));
    return line;
}

TEST(LayoutText, NumbersColoursAndKeywords) {
    // Digits count up to the first other character, and text without any gives 0. Large values
    // keep their low 32 bits: 4294967297 is 2^32 + 1 and reads as 1.
    struct Number {
        const char* field;
        int32_t value;
    } numbers[] = {{"007", 7}, {"7abc", 7}, {"abc", 0}, {"-5", -5}, {"+3", 3}, {"4294967297", 1}};
    for (const Number& n : numbers) EXPECT_EQ(LineOf(std::string("k ") + n.field).Number(1), n.value) << n.field;
    EXPECT_EQ(LineOf("k").Number(1), 0) << "a missing field reads as 0";
    // An index below zero is treated like a missing field.
    EXPECT_EQ(LineOf("k").Number(-1), 0);

    // Read as hexadecimal up to the first other character. The low 24 bits are kept and alpha is
    // always FF, so 12345678 gives 345678, abcG gives 000ABC and -1, with all bits set, gives
    // white. Unreadable or missing fields give opaque black.
    struct Colour {
        const char* field;
        Color value;
    } colours[] = {
        {"FF0000", 0xFFFF0000u},     {"0x00ff00", 0xFF00FF00u}, {"12345678", 0xFF345678u},
        {"zz", 0xFF000000u},         {"0x", 0xFF000000u},       {"80FFFFFFFF", 0xFFFFFFFFu},
        {"-1", 0xFFFFFFFFu},         {"abcG", 0xFF000ABCu},
    };
    for (const Colour& c : colours) EXPECT_EQ(LineOf(std::string("k ") + c.field).Colour(1), c.value) << c.field;
    EXPECT_EQ(LineOf("k").Colour(1), 0xFF000000u);

    // Keywords match in any case but only as a whole, so a longer word with the same start is
    // refused.
    EXPECT_TRUE(LineOf("iMaGe a").Is("Image"));
    EXPECT_TRUE(LineOf("#rect").Is("#RECT"));
    EXPECT_FALSE(LineOf("Images").Is("Image"));
    EXPECT_TRUE(LineOf("007").IsHeader());
    EXPECT_FALSE(LineOf("x7").IsHeader());

    // A missing field yields an integer value, not an empty string, so the type tells whether the
    // line had a parameter.
    const LayoutLine missing = LineOf("Click");
    EXPECT_EQ(missing.FieldValue(1).type, kInteger);
    EXPECT_EQ(LineOf("Click go").FieldValue(1).type, kString);
}

}  // namespace
}  // namespace rv::layout
