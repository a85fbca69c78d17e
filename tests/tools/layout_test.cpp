// How the compiler lays out an image: the raw variable block covers exactly
// the variables, ObjectIds increase with slot position, slots name their
// class, and the one end record is the last code record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "player/opcodes.h"
#include "player/script_image.h"
#include "tests/tools/brontal_fixture.h"

namespace rv::test {
namespace {

namespace op = player::op;

// A failed expectation does not stop the test and the image may be null, so callers assert the
// pointer before using it.
std::unique_ptr<player::ScriptImage> Load(const Compiled& c) {
    std::unique_ptr<player::ScriptImage> image;
    EXPECT_EQ(player::ReadScriptImage(c.image.data(), c.image.size(), &image), player::LoadStatus::Loaded);
    return image;
}

// The index counts 4-byte words from the start of the body, where the object region lies.
uint32_t BodyWord(const player::ScriptImage& image, int32_t word) {
    uint32_t w;
    std::memcpy(&w, image.Body() + 4 * word, 4);
    return w;
}

TEST(LayoutTest, RawBlockCoversTheVariablesExactly) {
    BrontalFixture f;
    // Few variables, many objects: the object region sets the offset.
    for (const char* source : {"int a;\nkeep string s = \"x\";\nfloat g[3];\n", "int a;\nPlain p[40];\n",
                               "send 1;\n"}) {
        Compiled c = f.Compile(source);
        ASSERT_TRUE(c.ok) << c.All();
        auto image = Load(c);
        ASSERT_TRUE(image);
        // The offset must cover both the variables' bytes and the object region. One int needs 4 *
        // 4 = 16, while forty objects at four words a slot need 160, so in the second source the
        // objects decide.
        EXPECT_GE(image->VariableOffset(), 4 * image->VariableWords()) << source;
        EXPECT_GE(image->VariableOffset(), image->ObjectWords()) << source;
        EXPECT_EQ(image->VariableAreaSize(), image->VariableOffset()) << source;
    }
    Compiled c = f.Compile("int a = 5;\nkeep string s = \"x\";\nfloat g[3] = {1, 2.5};\n");
    auto image = Load(c);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->VariableWords(), 4u + 67u + 12u);
    const uint32_t* v = image->VariableWordsData();
    // In a variable's record word 1 is the type, word 2 the flags, and the value starts at word 3.
    EXPECT_EQ(v[1], 100u);
    EXPECT_EQ(v[3], 5u);
    EXPECT_EQ(v[2], 0u);
    EXPECT_EQ(v[4 + 1], 102u);
    EXPECT_EQ(v[4 + 2], 1u);  // keep: flag bit 0
    EXPECT_STREQ(reinterpret_cast<const char*>(v + 4 + 3), "x");
    float g1;
    // The int (4 words) and the string (67) put g[0] at word 71; g[1] is 4 further on and its
    // value 3 words into the record, so word 78.
    std::memcpy(&g1, v + 71 + 4 + 3, 4);
    EXPECT_EQ(g1, 2.5f);
}

TEST(LayoutTest, ObjectIdsIncreaseWithSlotsAndOneEndRecordIsLast) {
    BrontalFixture f;
    // The objects are created in the reverse of their declaration order, so ids handed out by
    // statement order would fail the check below.
    Compiled c = f.Compile(
        "System s;\nPlain p[3];\nProbe probe;\n"
        "create probe;\ncreate p;\ncreate s;\ngosub sub;\nend;\nsub:\n  send 1;\n  return;\n");
    ASSERT_TRUE(c.ok) << c.All();
    auto image = Load(c);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->ObjectSlotCount(), 5);
    const uint32_t positions[] = {2, 1, 1, 1, 1}, classes[] = {100, 101, 101, 101, 100};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(BodyWord(*image, 4 * i), 1u);
        EXPECT_EQ(BodyWord(*image, 4 * i + 1), positions[i]);
        EXPECT_EQ(BodyWord(*image, 4 * i + 2), classes[i]);
    }
    int creates = 0;
    for (int32_t i = 0; i < image->CallCount(); ++i) {
        const player::Record& r = image->Call(i);
        if (r.opcode != player::call_op::Create) continue;
        ++creates;
        // bKind is the slot's word position: 0, 4, 8, 12 and 16 give the ids 1 to 5.
        EXPECT_EQ(r.extra, r.bKind / 4 + 1) << "slot " << r.bKind;
    }
    EXPECT_EQ(creates, 5);
    int ends = 0;
    // The end statement in the middle of the source must not add an End record of its own.
    for (int32_t i = 0; i < image->CodeCount(); ++i) ends += image->Code(i).opcode == op::End;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(image->Code(image->CodeCount() - 1).opcode, op::End);
}

}  // namespace
}  // namespace rv::test
