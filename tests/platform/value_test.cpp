#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "contract/value.h"

namespace rv {
namespace {

struct TextCase {
    Value in;
    const char* text;
};

TEST(ValueTest, ToTextFollowsTheConversionTable) {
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
        Value v = c.in;
        EXPECT_STREQ(v.ToText(), c.text);
        EXPECT_EQ(v.type, kString) << c.text;
    }
}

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
    EXPECT_EQ(Value(v).ToInteger(), 0);
    EXPECT_EQ(Value(v).ToFloat(), 0.0f);
    EXPECT_STREQ(v.ToText(), "");
}

TEST(ValueTest, StringsAreBoundedAndZeroFilled) {
    std::string long300(300, 'q');
    Value v = Value::String(long300.c_str());
    EXPECT_EQ(std::strlen(v.text), 255u);
    Value empty = Value::String("");
    EXPECT_FALSE(empty.IsTrue());
    Value shortText = Value::String("ab");
    for (std::size_t i = 3; i < kPayloadSize; ++i) ASSERT_EQ(shortText.text[i], 0);
}

}  // namespace
}  // namespace rv
