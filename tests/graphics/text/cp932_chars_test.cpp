#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/text/cp932_chars.h"
#include "platform/text.h"

namespace rv::graphics::text {
namespace {

std::vector<uint16_t> Decode(std::string_view text) {
    std::vector<uint16_t> codes;
    DecodeCp932(text, codes);
    return codes;
}

TEST(Cp932CharsTest, DecodesOneAndDoubleByteCharacters) {
    // A, あ, the half-width katakana ｱ, 表 (whose trail byte is 0x5C), the full-width １.
    EXPECT_EQ(Decode(platform::Utf8ToCp932("Aあｱ表１")),
              (std::vector<uint16_t>{0x41, 0x82A0, 0xB1, 0x955C, 0x8250}));
}

TEST(Cp932CharsTest, DamagedTextDecodesSensibly) {
    struct Case {
        std::string text;
        std::vector<uint16_t> codes;
    } cases[] = {
        {"A\x82", {0x41}},                        // a lead byte cut off at the end is left out
        {"\x82\n", {kUnmappedCode, '\n'}},        // a lead byte before a byte that cannot trail
        {"\x82\x7F" "B", {kUnmappedCode, 0x7F, 'B'}},
        {"\x80\xA0\xFD\xFF", {kUnmappedCode, kUnmappedCode, kUnmappedCode, kUnmappedCode}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.codes) << c.text;
}

TEST(Cp932CharsTest, TextOfStopsAtCountAndAtZero) {
    const char text[] = "ab\0cd";
    EXPECT_EQ(TextOf(text, -1), "ab");
    EXPECT_EQ(TextOf(text, 1), "a");
    EXPECT_EQ(TextOf(text, 10), "ab");
    EXPECT_EQ(TextOf(nullptr, 5), "");
}

TEST(Cp932CharsTest, CodePoints) {
    struct Case {
        uint16_t code;
        char32_t codePoint;
    } cases[] = {
        {'A', U'A'},     {0xB1, U'ｱ'},  {0xDF, U'ﾟ'},  {0x82A0, U'あ'}, {0x8ABF, U'漢'},
        {0x8140, U'　'}, {0x8250, U'１'}, {0x8540, U'・'},  // 0x8540 is not a CP932 character
    };
    for (const Case& c : cases) EXPECT_EQ(CodePointOf(c.code), c.codePoint) << std::hex << c.code;
}

TEST(Cp932CharsTest, LineBreakingClasses) {
    auto classOf = [](const char* utf8) {
        std::vector<uint16_t> codes = Decode(platform::Utf8ToCp932(utf8));
        return ClassOf(codes.at(0), CodePointOf(codes.at(0)));
    };
    // Japanese breaks between any two characters, English only at spaces.
    EXPECT_TRUE(MayBreakBetween(classOf("あ"), classOf("漢")));
    EXPECT_TRUE(MayBreakBetween(classOf("a"), classOf("漢")));
    EXPECT_TRUE(MayBreakBetween(classOf("ｱ"), classOf("ｲ")));
    EXPECT_FALSE(MayBreakBetween(classOf("a"), classOf("b")));
    // Stops, closing brackets and small kana never start a line, opening brackets never end one.
    for (const char* noStart : {"。", "、", "」", "ッ", "ー", "ｯ", "."})
        EXPECT_FALSE(MayBreakBetween(classOf("あ"), classOf(noStart))) << noStart;
    EXPECT_FALSE(MayBreakBetween(classOf("「"), classOf("あ")));
    EXPECT_EQ(classOf(" "), kClassSpace);
    EXPECT_EQ(classOf("\t"), kClassControl);
}

}  // namespace
}  // namespace rv::graphics::text
