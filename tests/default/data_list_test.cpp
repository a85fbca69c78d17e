/*
 * Checks DataList objects made by the loaded plug-in: how many pushed items they keep, how an
 * index is read and what clearing leaves behind. Each test creates its own list through
 * DefaultLibrary, so no items pass from one test to the next, and drives it with Call and a method
 * id. Index 0 is the newest item, so a push moves the older ones up by one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/default/default_library.h"

namespace rv::test {
namespace {

// One row of the capacity table. `args` goes to the constructor as it stands, so an empty list and
// an explicit 0 are separate cases.
struct CapacityCase {
    const char* what;
    std::vector<Value> args;
    int pushes;
    int32_t size;  // after the pushes
};

// Pushes 1..n, then checks what the list kept: the newest first, the oldest
// kept last.
TEST(DataListCapacity, KeepsTheNewestUpToItsCapacity) {
    const std::vector<CapacityCase> cases = {
        {"no argument means 100", {}, 101, 100},
        {"0 means 100", {Int(0)}, 101, 100},
        {"capacity 1", {Int(1)}, 5, 1},
        {"capacity 100", {Int(100)}, 101, 100},
        {"capacity 3 from text", {Str("3")}, 5, 3},
        {"float truncated", {Flt(2.9f)}, 5, 2},
        {"block reads as 0, so 100", {Value::Block(std::string(256, 'x').data())}, 101, 100},
        {"negative never fills", {Int(-1)}, 300, 300},
        {"most negative never fills", {Int(INT32_MIN)}, 300, 300},
    };
    for (const CapacityCase& c : cases) {
        Args args;
        args.values_ = c.args;
        auto list = DefaultLibrary::Get().Create(kDataList, args);
        ASSERT_TRUE(list) << c.what;
        // Push answers with the item it was given, so the first wrong answer ends the test.
        for (int i = 1; i <= c.pushes; ++i) ASSERT_TRUE(IsInteger(Call(*list, kPush, {Int(i)}), i)) << c.what;
        EXPECT_TRUE(IsInteger(Call(*list, kSize), c.size)) << c.what;
        EXPECT_TRUE(IsInteger(Call(*list, kGet, {Int(0)}), c.pushes)) << c.what;
        // The oldest item kept: 5 pushes into capacity 3 leave 5, 4 and 3, so index 2 holds 5 - 3
        // + 1 = 3. After 300 pushes into a list that never fills, index 299 still holds 1.
        EXPECT_TRUE(IsInteger(Call(*list, kGet, {Int(c.size - 1)}), c.pushes - c.size + 1)) << c.what;
    }
}

TEST(DataListCapacity, OneHundredAndOnePushes) {
    auto list = DefaultLibrary::Get().Create(kDataList, {Int(100)});
    for (int i = 1; i <= 101; ++i) Call(*list, kPush, {Int(i)});
    EXPECT_TRUE(IsInteger(Call(*list, kSize), 100));
    EXPECT_TRUE(IsInteger(Call(*list, kGet, {Int(0)}), 101));  // the last pushed
    EXPECT_TRUE(IsInteger(Call(*list, kGet, {Int(99)}), 2));   // the second pushed; the first is gone
}

TEST(DataListItems, KeepTheirTypesAndWholePayload) {
    auto list = DefaultLibrary::Get().Create(kDataList);
    uint8_t raw[kPayloadSize];
    // A falling pattern instead of one repeated byte, so a block copied only in part or shifted
    // fails the memcmp.
    for (std::size_t i = 0; i < kPayloadSize; ++i) raw[i] = uint8_t(255 - i);
    Value block = Value::Block(raw);

    EXPECT_TRUE(IsInteger(Call(*list, kPush, {Int(7)}), 7));
    // The second byte has the code of a backslash and must come back untouched.
    EXPECT_TRUE(IsString(Call(*list, kPush, {Str("\x83\x5C\x83\x74\x83\x67")}), "\x83\x5C\x83\x74\x83\x67"));
    Value f = Call(*list, kPush, {Flt(2.5f)});
    EXPECT_TRUE(f.type == kFloat && f.real == 2.5f);
    Value b = Call(*list, kPush, {block});
    EXPECT_EQ(b.type, kBlock);
    EXPECT_EQ(std::memcmp(b.bytes, raw, kPayloadSize), 0);

    // Index 0 is the newest; each item comes back with its own type.
    Value got = Call(*list, kGet, {Int(0)});
    EXPECT_EQ(got.type, kBlock);
    EXPECT_EQ(std::memcmp(got.bytes, raw, kPayloadSize), 0);
    got = Call(*list, kGet, {Int(1)});
    EXPECT_TRUE(got.type == kFloat && got.real == 2.5f);
    EXPECT_TRUE(IsString(Call(*list, kGet, {Str("2")}), "\x83\x5C\x83\x74\x83\x67"));
    EXPECT_TRUE(IsInteger(Call(*list, kGet, {Int(3)}), 7));
}

TEST(DataListItems, IndexesOutsideTheListNameTheEnds) {
    auto list = DefaultLibrary::Get().Create(kDataList);
    EXPECT_TRUE(IsInteger(Call(*list, kGet, {Int(0)}), 0));  // empty
    for (const char* s : {"oldest", "middle", "newest"}) Call(*list, kPush, {Str(s)});
    struct Case {
        Value index;
        const char* expected;
    };
    // Three items make 0 to 2 the valid indexes. Lower ones end at 0, higher ones at 2, and text
    // that is no number reads as 0.
    for (const Case& c : {Case{Int(-5), "newest"}, Case{Int(INT32_MIN), "newest"}, Case{Int(1), "middle"},
                          Case{Int(2), "oldest"}, Case{Int(3), "oldest"}, Case{Int(1000), "oldest"},
                          Case{Int(INT32_MAX), "oldest"}, Case{Str("abc"), "newest"}}) {
        Args args{c.index};
        EXPECT_TRUE(IsString(Call(*list, kGet, args), c.expected)) << c.index.integer;
    }
    // Without an argument the index reads as 0.
    EXPECT_TRUE(IsString(Call(*list, kGet), "newest"));
}

TEST(DataListItems, ClearEmptiesAndKeepsTheCapacity) {
    auto list = DefaultLibrary::Get().Create(kDataList, {Int(2)});
    for (int i = 1; i <= 3; ++i) Call(*list, kPush, {Int(i)});
    EXPECT_TRUE(IsInteger(Call(*list, kClear), 0));
    EXPECT_TRUE(IsInteger(Call(*list, kSize), 0));
    EXPECT_TRUE(IsInteger(Call(*list, kGet, {Int(0)}), 0));
    for (int i = 1; i <= 3; ++i) Call(*list, kPush, {Int(i * 10)});
    // The size proves the capacity: had clearing brought back the default of 100, all three items
    // would fit, while index 1 would hold 20 either way.
    EXPECT_TRUE(IsInteger(Call(*list, kSize), 2));
    EXPECT_TRUE(IsInteger(Call(*list, kGet, {Int(1)}), 20));
}

}  // namespace
}  // namespace rv::test
