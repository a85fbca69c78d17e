/*
 * Checks how a script file is split into sections and read back through a ScriptImage. Most tests
 * build a file with ScriptBuilder, pass its bytes through Read and compare the accessors with the
 * offsets the builder handed out; others write or patch the seven header words by hand. Section
 * starts count 4-byte words from the body, which follows the 28-byte header, while
 * VariableAreaSize, BodySize and string bounds count bytes. The fixture at the end loads from
 * disk, where a missing file and a damaged one get different answers.
 */
#include "player/script_image.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "player/opcodes.h"
#include "tests/player/machine_harness.h"
#include "tools/script_builder/script_builder.h"

namespace rv::player {
namespace {

using script::Int;
using script::Operand;
using script::ScriptBuilder;
using script::Variable;
using test::MessageLog;

// A fatal assertion cannot stand in a function that returns a value, so a refused file is reported
// here and the image comes back null; callers test the pointer before they use it.
std::unique_ptr<ScriptImage> Read(const std::vector<uint8_t>& file) {
    std::unique_ptr<ScriptImage> image;
    EXPECT_EQ(ReadScriptImage(file.data(), file.size(), &image), LoadStatus::Loaded);
    return image;
}

// `at` is a byte offset, so header word i is at 4 * i. The vector is not grown: at + 4 must lie
// within it.
void PutWord(std::vector<uint8_t>* file, std::size_t at, uint32_t word) { std::memcpy(file->data() + at, &word, 4); }

TEST(ScriptImageTest, SectionsFollowTheHeader) {
    ScriptBuilder b;
    int32_t slots = b.AddObjectArray(3);
    Variable n = b.AddInteger(-5, 1);
    Variable s = b.AddString("text", 0);
    Variable f = b.AddFloat(2.5f);
    b.AddStringConstant("first");
    b.AddStringConstant("second");
    // Slots are 4 words apart, so slots + 4 is the second one. The call becomes four records: one
    // for each argument, the method call at + 2 and the end of the sequence at + 3.
    Operand call = b.MethodCall(slots + 4, 77, {Int(1), Int(2)});
    b.Send(Int(3));
    auto image = Read(b.Build());
    ASSERT_TRUE(image);

    // Three slots of 4 words make 12, and the variables start right behind them. The integer and
    // the float take 4 words each and the string 3 + 64, which gives 75.
    EXPECT_EQ(image->ObjectWords(), 12u);
    EXPECT_EQ(image->VariableOffset(), 12u);
    EXPECT_EQ(image->VariableWords(), 75u);
    EXPECT_EQ(image->ObjectSlotCount(), 3);
    EXPECT_EQ(image->VariableAreaSize(), 75u * 4);
    EXPECT_EQ(image->StringConstantCount(), 2);
    EXPECT_EQ(image->CallCount(), 4);
    EXPECT_EQ(image->CodeCount(), 2);  // the send and the end record added by Build
    // In words: objects, variables, two strings of 64, four call records of 6 and two code records
    // of 6.
    EXPECT_EQ(image->BodySize(), (12 + 75 + 128 + 24 + 12) * 4u);

    // In an entry the type is word 1 and the value starts at word 3, where a string keeps its text
    // in place.
    const uint32_t* entry = image->VariableEntry(n.offset);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry[1], uint32_t(variable::Integer));
    EXPECT_EQ(entry[2], 1u);
    EXPECT_EQ(int32_t(entry[3]), -5);
    EXPECT_STREQ(reinterpret_cast<const char*>(image->VariableEntry(s.offset) + 3), "text");
    EXPECT_EQ(image->VariableEntry(f.offset)[1], uint32_t(variable::Float));

    std::size_t bound = 0;
    EXPECT_STREQ(image->StringConstant(1, &bound), "second");
    EXPECT_EQ(bound, 256u);

    const Record& method = image->Call(call.value + 2);
    EXPECT_EQ(method.opcode, call_op::MethodCall);
    EXPECT_EQ(method.aKind, 77);       // method id
    EXPECT_EQ(method.aValue, slots + 4);  // slot
    EXPECT_EQ(method.bKind, -1);       // no element index
    EXPECT_EQ(method.bValue, 1);       // arguments gathered
    EXPECT_EQ(image->Call(call.value + 3).opcode, call_op::EndSequence);
    EXPECT_EQ(image->Code(0).opcode, op::Send);
    EXPECT_EQ(image->Code(0).marker, 1);
    EXPECT_EQ(image->Code(1).opcode, op::End);
}

TEST(ScriptImageTest, AccessorsOutsideTheirSectionsAnswerNothing) {
    ScriptBuilder b;
    b.AddObjectArray(2);
    b.AddInteger();
    Variable s = b.AddString();
    b.AddStringConstant("only");
    b.AddCallRecord(call_op::EndSequence);
    b.End();
    auto image = Read(b.Build());
    ASSERT_TRUE(image);

    // There is one code record and one call record, so 1 is the first index outside. The answer is
    // an end record, not a null, so a reader that runs off its section stops there.
    for (int32_t index : {-1, 1, 1000, INT32_MIN}) {
        EXPECT_EQ(image->Code(index).opcode, op::End) << index;
        EXPECT_EQ(image->Call(index).opcode, call_op::EndSequence) << index;
    }
    std::size_t bound = 0;
    EXPECT_EQ(image->StringConstant(1, &bound), nullptr);
    EXPECT_EQ(image->StringConstant(-1, &bound), nullptr);

    EXPECT_TRUE(image->IsObjectSlot(4));
    // Two slots cover words 0 to 7: 2 lies inside a slot and 8 is the first word behind them.
    for (int32_t offset : {-4, 2, 8, INT32_MAX}) {
        EXPECT_FALSE(image->IsObjectSlot(offset)) << offset;
        EXPECT_FALSE(image->SetObjectHandle(offset, 9));
        EXPECT_EQ(image->ObjectHandle(offset), 0u);
    }
    EXPECT_TRUE(image->SetObjectHandle(4, 9));
    EXPECT_EQ(image->ObjectHandle(4), 9u);
    EXPECT_EQ(image->ObjectHandle(0), 0u);

    // The area has 71 words, 4 for the integer and 67 for the string. Even a short entry takes 4
    // words: at s.offset + 64 = 68 it would need word 71, and the last one is 70.
    EXPECT_NE(image->VariableEntry(0), nullptr);
    EXPECT_NE(image->VariableEntry(s.offset), nullptr);
    EXPECT_EQ(image->VariableEntry(-1), nullptr);
    EXPECT_NE(image->VariableEntry(s.offset + 1), nullptr);  // type 0 inside the text: a short entry
    EXPECT_EQ(image->VariableEntry(s.offset + 64), nullptr);  // would run past the area
    EXPECT_EQ(image->VariableEntry(71), nullptr);
}

// Sections that start at one place: the earlier one in layout order is empty,
// so an empty variable area or string section never swallows the next one.
TEST(ScriptImageTest, EmptySectionsSharingAStartStayEmpty) {
    ScriptBuilder b;
    // Without objects, variables and strings, those sections and the calls all start at word 0.
    // The calls take words 0 to 5 and the code the 12 words behind them.
    b.AddCallRecord(call_op::EndSequence);
    b.Send(Int(1));
    auto image = Read(b.Build());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->VariableAreaSize(), 0u);
    EXPECT_EQ(image->StringConstantCount(), 0);
    EXPECT_EQ(image->CallCount(), 1);
    EXPECT_EQ(image->CodeCount(), 2);
    EXPECT_EQ(image->ObjectSlotCount(), 0);
}

// The header may place sections in any order; each ends where the next one in
// the body begins, the last at the body's end.
TEST(ScriptImageTest, SectionsInAnyOrderEndAtTheNextStart) {
    // Body: code (2 records, 12 words), variables (4 words), strings (1, 64
    // words); the call section starts at the body's end and is empty.
    std::vector<uint8_t> file(28 + (12 + 4 + 64) * 4, 0);
    // Words 3 to 6 are the starts of variables, strings, calls and code. Code from 0 to 12 gives
    // two records of 6 words, and strings from 16 to 80 give one constant of 64.
    const uint32_t header[7] = {0, 4, 0, 12, 16, 80, 0};
    std::memcpy(file.data(), header, sizeof header);
    Record send = {1, op::Send, operand::Variable, 0, 0, 0, 0};
    Record end = {1, op::End, 0, 0, 0, 0, 0};
    std::memcpy(file.data() + 28, &send, 24);
    std::memcpy(file.data() + 52, &end, 24);
    const uint32_t variable[4] = {0, variable::Integer, 0, 42};
    std::memcpy(file.data() + 28 + 12 * 4, variable, sizeof variable);
    std::memcpy(file.data() + 28 + 16 * 4, "hello", 5);
    auto image = Read(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->CodeCount(), 2);
    EXPECT_EQ(image->CallCount(), 0);
    EXPECT_EQ(image->StringConstantCount(), 1);
    std::size_t bound = 0;
    EXPECT_STREQ(image->StringConstant(0, &bound), "hello");
    EXPECT_EQ(image->VariableAreaSize(), 16u);
    EXPECT_EQ(image->VariableEntry(0)[3], 42u);
}

TEST(ScriptImageTest, PartialRecordsAndStringsAreBoundedBySection) {
    ScriptBuilder b;
    b.AddStringConstant(std::string(256, 'z'));  // no terminator inside its record
    b.End();
    std::vector<uint8_t> file = b.Build();
    // Cut the last string record short by moving the call and code sections
    // back over it: the string section is now 100 bytes long.
    const script::Layout layout = b.ComputeLayout();
    // With no objects or variables the strings start at body word 0, so this keeps the header and
    // the first 100 bytes of the text.
    std::vector<uint8_t> cut(file.begin(), file.begin() + 28 + layout.stringOffset * 4 + 100);
    cut.resize(cut.size() + 3, 0);  // three stray bytes, less than a word
    PutWord(&cut, 20, layout.stringOffset + 25);  // calls start 100 bytes in
    PutWord(&cut, 24, layout.stringOffset + 25);  // code too: 3 bytes, no whole record
    auto image = Read(cut);
    ASSERT_TRUE(image);
    std::size_t bound = 0;
    const char* text = image->StringConstant(0, &bound);
    ASSERT_TRUE(text);
    // The bound shrinks from 256 to what the section still holds. No terminator comes before it,
    // so a reader of the text has to stop at the bound.
    EXPECT_EQ(bound, 100u);
    EXPECT_EQ(image->CodeCount(), 0);
    EXPECT_EQ(image->Code(0).opcode, op::End);
}

TEST(ScriptImageTest, EndRunChangesTheRecordAndTheBody) {
    ScriptBuilder b;
    b.Send(Int(1));
    b.EndRun();
    auto image = Read(b.Build());
    ASSERT_TRUE(image);
    image->MakeEndRecord(1);
    image->MakeEndRecord(5);  // outside: nothing
    image->MakeEndRecord(-1);
    EXPECT_EQ(image->Code(1).opcode, op::End);
    EXPECT_EQ(image->Code(0).opcode, op::Send);
    const script::Layout layout = b.ComputeLayout();
    int16_t stored;
    // Reads the raw body, to show that the change reaches it as well as the record: 24 bytes skip
    // record 0, and 2 more skip the marker in front of the opcode.
    std::memcpy(&stored, image->Body() + layout.codeOffset * 4 + 24 + 2, 2);
    EXPECT_EQ(stored, op::End);
}

TEST(ScriptImageTest, DamagedHeadersAreRefused) {
    ScriptBuilder b;
    b.AddObjectSlot();
    b.AddInteger();
    b.AddStringConstant("s");
    b.Send(Int(1));
    const std::vector<uint8_t> good = b.Build();
    const uint32_t bodyWords = uint32_t((good.size() - 28) / 4);
    struct Case {
        const char* name;
        int word;
        uint32_t value;
    } cases[] = {
        {"object words past the body", 0, bodyWords + 1},
        {"variables past the body", 3, bodyWords + 1},
        {"strings past the body", 4, bodyWords + 1},
        {"calls past the body", 5, bodyWords + 1},
        {"code past the body", 6, bodyWords + 1},
        {"offset that wraps when counted in bytes", 6, 0x40000001},
        {"negative offset", 4, 0xFFFFFFFF},
    };
    // bodyWords + 1 is the smallest start that must fail, since a section may start at the body's
    // end and be empty. 0x40000001 * 4 wraps to 4 in 32 bits and would pass for a valid byte
    // offset. Each case patches a fresh copy, so just one word is bad.
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        PutWord(&file, std::size_t(c.word) * 4, c.value);
        std::unique_ptr<ScriptImage> image;
        EXPECT_EQ(ReadScriptImage(file.data(), file.size(), &image), LoadStatus::Damaged) << c.name;
        EXPECT_FALSE(image);
    }
    // Sizes below the 28-byte header, up to the largest such size, 27.
    for (std::size_t size : {0, 1, 27}) {
        std::unique_ptr<ScriptImage> image;
        EXPECT_EQ(ReadScriptImage(good.data(), size, &image), LoadStatus::Damaged) << size;
    }
    // Variable words (header word 1) are not checked: a valid script may leave it 0.
    std::vector<uint8_t> file = good;
    PutWord(&file, 4, 0xFFFFFFFF);
    EXPECT_TRUE(Read(file));
    // A header with an empty body is a script without code: it loads.
    EXPECT_TRUE(Read(std::vector<uint8_t>(28, 0)));
}

// Gives each test an empty working folder of its own, because the script is loaded by a relative
// name. The working folder belongs to the whole process, so TearDown has to restore the old one
// for the tests that follow.
class ScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char name[] = "/tmp/rv_script_XXXXXX";
        ASSERT_TRUE(mkdtemp(name));
        folder_ = name;
        ASSERT_TRUE(getcwd(previous_, sizeof previous_));
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(previous_), 0);
        // rmdir removes only an empty folder, so a test that writes another file must delete it
        // too.
        std::remove((folder_ + "/Sorce.rvs").c_str());
        rmdir(folder_.c_str());
    }
    std::string folder_;
    char previous_[4096] = {};
};

TEST_F(ScriptFileTest, LoadsSorceFromTheWorkingFolder) {
    MessageLog log;
    std::unique_ptr<ScriptImage> image;
    EXPECT_EQ(LoadScriptImage("Sorce.rvs", &image), LoadStatus::Missing);
    EXPECT_FALSE(image);

    ScriptBuilder b;
    b.Send(b.Str("hi"));
    ASSERT_TRUE(b.WriteFile("Sorce.rvs"));
    EXPECT_EQ(LoadScriptImage("Sorce.rvs", &image), LoadStatus::Loaded);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->CodeCount(), 2);
    // Checked last, so it covers the missing file too: that is told by the status alone, without a
    // message.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptFileTest, DamagedFileShowsTheMessage) {
    MessageLog log;
    FILE* f = std::fopen("Sorce.rvs", "wb");
    ASSERT_TRUE(f);
    std::fwrite("short", 1, 5, f);
    std::fclose(f);
    std::unique_ptr<ScriptImage> image;
    EXPECT_EQ(LoadScriptImage("Sorce.rvs", &image), LoadStatus::Damaged);
    EXPECT_FALSE(image);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[エラー報告] スクリプトファイルが壊れています"});
}

}  // namespace
}  // namespace rv::player
