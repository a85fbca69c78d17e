#include <gtest/gtest.h>

#include "platform/text.h"

namespace rv::platform {
namespace {

TEST(TextTest, ConvertsBothWays) {
    // "エラー報告" and the full-width up arrow, with a 0x5C trail byte in 表 (0x95 0x5C).
    const std::string utf8 = "エラー報告↑表";
    const std::string cp932 = "\x83\x47\x83\x89\x81\x5B\x95\xF1\x8D\x90\x81\xAA\x95\x5C";
    EXPECT_EQ(Utf8ToCp932(utf8), cp932);
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
    EXPECT_EQ(Cp932ToUtf8("plain ascii"), "plain ascii");
}

TEST(TextTest, BrokenBytesBecomeQuestionMarks) {
    EXPECT_EQ(Cp932ToUtf8("a\x81"), "a?");  // a lead byte cut off at the end
    EXPECT_EQ(Utf8ToCp932("\xFF" "b"), "?b");
}

TEST(TextTest, StrictConversionRefusesWhatHasNoCounterpart) {
    std::string out;
    EXPECT_TRUE(TryUtf8ToCp932("太郎 abc", &out));
    EXPECT_EQ(out, "\x91\xBE\x98\x59 abc");
    EXPECT_TRUE(TryCp932ToUtf8(out, &out));
    EXPECT_EQ(out, "太郎 abc");
    EXPECT_FALSE(TryUtf8ToCp932("\xC2\xA9", &out));  // the copyright sign has no CP932 code
    EXPECT_FALSE(TryUtf8ToCp932("a\xFF", &out));      // not UTF-8
    EXPECT_FALSE(TryUtf8ToCp932("\xE5\xA4", &out));  // cut off
    EXPECT_FALSE(TryCp932ToUtf8("a\x81", &out));      // a lead byte without its trail byte
}

TEST(TextTest, LeadBytes) {
    EXPECT_TRUE(IsCp932LeadByte(0x81));
    EXPECT_TRUE(IsCp932LeadByte(0x9F));
    EXPECT_TRUE(IsCp932LeadByte(0xE0));
    EXPECT_TRUE(IsCp932LeadByte(0xFC));
    EXPECT_FALSE(IsCp932LeadByte(0xA0));  // half-width katakana stand alone
    EXPECT_FALSE(IsCp932LeadByte('A'));
}

}  // namespace
}  // namespace rv::platform
