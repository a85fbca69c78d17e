/*
 * Checks how a Value changes between integer, float, text and block. ToText, ToInteger and ToFloat
 * convert in place: they return the result and also change the value's type, so tests copy a value
 * when they need the original again. Texts of floats are held to printf's "%f" and must stay the
 * same under a locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "contract/value.h"
#include "tests/support/ci.h"
#include "tests/support/comma_locale.h"

namespace rv {
namespace {

struct TextCase {
    Value in;
    const char* text;
};

TEST(ValueTest, ToTextFollowsTheConversionTable) {
    // Filled with printable bytes, so a block that leaked its contents into the text would not
    // compare equal to "".
    uint8_t raw[256];
    std::memset(raw, 'x', sizeof raw);
    const TextCase cases[] = {
        {Value::Integer(-7), "-7"},
        {Value::Integer(INT32_MIN), "-2147483648"},
        {Value::Float(1.5f), "1.500000"},
        {Value::Float(-0.25f), "-0.250000"},
        {Value::String("abc"), "abc"},
        {Value::Block(raw), ""},
    };
    for (const TextCase& c : cases) {
        // The case is const and ToText rewrites the value it is called on, so a copy is converted.
        Value v = c.in;
        EXPECT_STREQ(v.ToText(), c.text);
        EXPECT_EQ(v.type, kString) << c.text;
    }
}

// Float texts are those of "%f" in the "C" locale, for every kind of float.
TEST(ValueTest, FloatTextsAreThoseOfPrintf) {
    const float cases[] = {0.0f, -0.0f, 1.0f / 128, 0.0000005f, 2.5e-7f, 123456.789f, 3.4028235e38f, -1e-40f,
                           1e-45f, 16777217.0f, __builtin_inff(), -__builtin_inff(), __builtin_nanf(""),
                           -__builtin_nanf("")};
    for (float f : cases) {
        // The largest float prints 39 digits before the point, plus the point and six decimals,
        // well within this buffer.
        char expected[512];
        std::snprintf(expected, sizeof expected, "%f", double(f));
        Value v = Value::Float(f);
        EXPECT_STREQ(v.ToText(), expected);
    }
}

// A plug-in may set a locale whose decimal point is a comma; texts of floats
// and floats read from texts keep the '.'.
TEST(ValueTest, ConversionsDoNotDependOnTheCLocale) {
    test::CommaDecimalLocale comma;
    if (!comma.Active()) {
        // A machine without such a locale skips the test, but on CI that counts as a failure, so
        // the check cannot silently drop out there.
        if (test::OnCi()) FAIL() << comma.Problem();
        GTEST_SKIP() << comma.Problem();
    }
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    // Stops here if printf still writes a point, because the checks below would then pass without
    // proving anything.
    ASSERT_STREQ(printed, "1,5") << "the locale is in effect";
    Value f = Value::Float(1.5f);
    EXPECT_STREQ(f.ToText(), "1.500000");
    Value s = Value::String("2.75");
    EXPECT_EQ(s.ToFloat(), 2.75f);
    Value comma25 = Value::String("2,5");
    // The comma ends the number even under this locale, leaving 2.
    EXPECT_EQ(comma25.ToFloat(), 2.0f);
    EXPECT_EQ(FloatOf(Value::String("-1.25e2")), -125.0f);
}

// Text is read up to the first character that does not fit, and floats lose their fraction towards
// zero. Integer text beyond 32 bits wraps, 4294967297 being 2^32 + 1 and so giving 1, whereas a
// float that is too large stops at INT32_MAX.
TEST(ValueTest, ToIntegerFollowsTheConversionTable) {
    struct Case {
        Value in;
        int32_t n;
    } cases[] = {
        {Value::String("12abc"), 12},  {Value::String("  -42"), -42}, {Value::String("+8"), 8},
        {Value::String("abc"), 0},     {Value::String(""), 0},        {Value::Float(3.9f), 3},
        {Value::Float(-2.7f), -2},     {Value::Integer(5), 5},        {Value::String("4294967297"), 1},
        {Value::Float(1e20f), INT32_MAX},
    };
    for (Case& c : cases) {
        Value v = c.in;
        EXPECT_EQ(v.ToInteger(), c.n);
        EXPECT_EQ(v.type, kInteger);
    }
}

TEST(ValueTest, ToFloatFollowsTheConversionTable) {
    // 2^24 + 1 has no exact float; it lies halfway between two neighbours and rounds to the even
    // one.
    Value i = Value::Integer(16777217);
    EXPECT_EQ(i.ToFloat(), 16777216.0f);  // the nearest single-precision value
    Value s = Value::String("2.5xyz");
    EXPECT_EQ(s.ToFloat(), 2.5f);
    EXPECT_EQ(s.type, kFloat);
}

TEST(ValueTest, BlockConversionsClearAllBytes) {
    uint8_t raw[256];
    std::memset(raw, 0xAB, sizeof raw);
    Value a = Value::Block(raw), b = Value::Block(raw);
    EXPECT_EQ(a.ToInteger(), 0);
    EXPECT_EQ(b.ToFloat(), 0.0f);
    for (Value* v : {&a, &b})
        for (uint8_t byte : v->bytes) ASSERT_EQ(byte, 0);
}

TEST(ValueTest, UnfilledValueReadsItsPayload) {
    Value v = Value::Zero();
    // Converts a copy, so v is still unconverted for the checks that follow.
    EXPECT_EQ(Value(v).ToInteger(), 0);
    EXPECT_EQ(Value(v).ToFloat(), 0.0f);
    EXPECT_STREQ(v.ToText(), "");
}

TEST(ValueTest, StringsAreBoundedAndZeroFilled) {
    std::string long300(300, 'q');
    Value v = Value::String(long300.c_str());
    // Longer text is cut to 255 characters, which leaves room for the terminator.
    EXPECT_EQ(std::strlen(v.text), 255u);
    Value empty = Value::String("");
    EXPECT_FALSE(empty.IsTrue());
    Value shortText = Value::String("ab");
    // Starts at 3 because "ab" and its terminator take bytes 0 to 2; the rest must be zero too,
    // not left over.
    for (std::size_t i = 3; i < kPayloadSize; ++i) ASSERT_EQ(shortText.text[i], 0);
}

}  // namespace
}  // namespace rv
