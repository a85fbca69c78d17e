// Scripts assembled byte by byte from the file format (checking the builder
// against it), and damaged or hostile scripts: none may crash the player or
// reach outside the image (these tests run under the sanitizers too).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "player/machine.h"
#include "player/opcodes.h"
#include "player/script_image.h"
#include "tests/player/machine_harness.h"
#include "tools/script_builder/script_builder.h"

namespace rv::player {
namespace {

using script::Int;
using script::Operand;
using script::ScriptBuilder;
using script::Variable;
using test::MachineHarness;
using test::MessageLog;

// ------------------------------------------------------ assembled by hand

// A file written word by word: the header, then the body in the order the
// caller appends it.
class RawScript {
public:
    void Word(uint32_t w) { Bytes(&w, 4); }
    void Bytes(const void* data, std::size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        body_.insert(body_.end(), p, p + n);
    }
    void String256(const std::string& text) {
        std::string record = text;
        record.resize(256, '\0');
        Bytes(record.data(), 256);
    }
    void Record(int16_t marker, int16_t opcode, int32_t aKind, int32_t aValue, int32_t bKind = 3,
                int32_t bValue = 0, int32_t extra = 0) {
        Bytes(&marker, 2);
        Bytes(&opcode, 2);
        for (int32_t w : {aKind, aValue, bKind, bValue, extra}) Word(uint32_t(w));
    }
    uint32_t Here() const { return uint32_t(body_.size() / 4); }
    std::vector<uint8_t> File(const uint32_t (&header)[7]) const {
        std::vector<uint8_t> file(28);
        std::memcpy(file.data(), header, 28);
        file.insert(file.end(), body_.begin(), body_.end());
        return file;
    }

private:
    std::vector<uint8_t> body_;
};

// "1" + 2, "" + (1 + "2") and "" + a variable, sent one after the other.
TEST(AssembledScriptTest, LeftOperandDecidesAndTheBuilderWritesTheSameBytes) {
    RawScript raw;
    const uint32_t variableOffset = raw.Here();
    for (uint32_t w : {0u, 100u, 0u, 7u}) raw.Word(w);  // integer variable, value 7
    const uint32_t stringOffset = raw.Here();
    raw.String256("1");
    raw.String256("2");
    raw.String256("");
    const uint32_t callOffset = raw.Here(), codeOffset = raw.Here();
    raw.Record(0, 120, 2, 0, 0, 2);  // 0: "1" + 2
    raw.Record(1, 34, 4, 0);         // 1: send record 0
    raw.Record(0, 120, 0, 1, 2, 1);  // 2: 1 + "2"
    raw.Record(0, 120, 2, 2, 4, 2);  // 3: "" + record 2
    raw.Record(1, 34, 4, 3);         // 4: send record 3
    raw.Record(0, 120, 2, 2, 7, 0);  // 5: "" + variable 0
    raw.Record(1, 34, 4, 5);         // 6: send record 5
    raw.Record(1, 12, 3, 0);         // 7: end
    const uint32_t header[7] = {0, 4, 0, variableOffset, stringOffset, callOffset, codeOffset};
    const std::vector<uint8_t> file = raw.File(header);

    MachineHarness h(file);
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"12", "3", "7"}));
    EXPECT_TRUE(h.state.quit);

    ScriptBuilder b;
    Variable seven = b.AddInteger(7);
    Operand one = b.Str("1"), two = b.Str("2"), empty = b.Str("");
    b.Send(b.Expr(op::Add, one, Int(2)));
    Operand sum = b.Expr(op::Add, Int(1), two);
    b.Send(b.Expr(op::Add, empty, sum));
    b.Send(b.Expr(op::Add, empty, seven.operand()));
    b.End();
    EXPECT_EQ(b.Build(), file);
}

// Objects, a float and a string array, call records and a loop, assembled by
// hand and by the builder.
TEST(AssembledScriptTest, ObjectsArraysAndCallsMatchTheBuilder) {
    RawScript raw;
    for (int slot = 0; slot < 2; ++slot)
        for (uint32_t w : {1u, 0u, 0u, 0u}) raw.Word(w);  // two object slots (word 0 set by the host)
    const uint32_t variableOffset = raw.Here();
    for (uint32_t w : {0u, 101u, 1u, std::bit_cast<uint32_t>(0.5f)}) raw.Word(w);  // float, flagged
    for (int i = 0; i < 2; ++i) {
        for (uint32_t w : {0u, 102u, 0u}) raw.Word(w);
        raw.String256(i == 0 ? "zero" : "one");
    }
    for (uint32_t w : {0u, 100u, 0u, 0u}) raw.Word(w);  // loop counter at offset 138
    const uint32_t stringOffset = raw.Here();
    raw.String256(std::string(255, 'x'));
    const uint32_t callOffset = raw.Here();
    raw.Record(0, 5, 7, 0, 0, 0);        // first argument: the float
    raw.Record(0, 8, 300, 4, -1, 1);     // method 300 on slot 4, arguments gathered
    raw.Record(0, 7, 0, 0, 0, 0);
    const uint32_t codeOffset = raw.Here();
    raw.Record(1, 22, 3, 0);             // 0: loop start
    raw.Record(0, 134, 7, 138, 0, 2);    // 1: counter < 2
    raw.Record(1, 13, 4, 1);             // 2: if
    raw.Record(0, 191, 7, 4, 7, 138);    // 3: element counter of the string array
    raw.Record(1, 34, 9, 3);             // 4: send it
    raw.Record(0, 151, 7, 138, 0, 1);    // 5: counter += 1
    raw.Record(1, 9, 4, 5);              // 6
    raw.Record(1, 23, 3, 0);             // 7: loop again
    raw.Record(1, 16, 3, 0);             // 8: endif
    raw.Record(1, 24, 3, 0);             // 9: loop end
    raw.Record(1, 9, 5, 0);              // 10: the call
    raw.Record(1, 34, 2, 0);             // 11: send the long constant
    raw.Record(1, 12, 3, 0);             // 12: end
    const uint32_t header[7] = {8, 138, 0, variableOffset, stringOffset, callOffset, codeOffset};
    const std::vector<uint8_t> file = raw.File(header);

    MachineHarness h(file);
    h.host.onCall = [&](int32_t first, Value* result) {
        const Record& argument = h.image->Call(first);
        *result = h.machine.EvaluateOperand(argument.aKind, argument.aValue);
    };
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"zero", "one", std::string(255, 'x')}));
    EXPECT_EQ(h.host.calls, std::vector<int32_t>{0});

    ScriptBuilder b;
    int32_t slots = b.AddObjectArray(2);
    Variable f = b.AddFloat(0.5f, 1);
    Variable texts = b.AddArray(variable::String, 2);
    Variable counter = b.AddInteger();
    b.SetVariableWord(texts.offset + 3, 0x6f72657a);  // "zero"
    b.SetVariableWord(texts.ElementOffset(1) + 3, 0x00656e6f);  // "one"
    b.SetVariableWords(138);
    Operand call = b.MethodCall(slots + 4, 300, {f.operand()});
    b.LoopStart();
    b.If(b.Expr(op::Less, counter.operand(), Int(2)));
    b.Send(b.Element(texts, counter.operand()));
    b.AddTo(counter.operand(), Int(1));
    b.LoopAgain();
    b.EndIf();
    b.LoopEnd();
    b.Do(call);
    b.Send(b.Str(std::string(255, 'x')));
    b.End();
    std::vector<uint8_t> built = b.Build();
    // The builder leaves word 0 of object slots to the caller; the hand-made
    // file marks them. Everything else must be identical.
    for (int slot = 0; slot < 2; ++slot) built[28 + slot * 16] = 1;
    EXPECT_EQ(built, file);
}

// ------------------------------------------------------------ damaged files

// A script that uses every kind of operand and statement the machine knows.
ScriptBuilder RichScript() {
    ScriptBuilder b;
    int32_t slots = b.AddObjectArray(3);
    Variable n = b.AddInteger(3), f = b.AddFloat(1.5f), s = b.AddString("text");
    Variable texts = b.AddArray(variable::String, 3), ints = b.AddArray(variable::Integer, 4);
    uint8_t bytes[256] = {1, 2, 3};
    Variable k = b.AddBlock(bytes);
    Operand call = b.MethodCall(slots, 5, {n.operand(), b.Str("arg")}, -1);
    b.Label("top");
    b.LoopStart();
    b.If(b.Expr(op::Less, n.operand(), Int(6)));
    b.AddTo(n.operand(), Int(1));
    b.AddTo(s.operand(), n.operand());
    b.Set(b.Element(texts, b.Expr(op::Remainder, n.operand(), Int(3))), s.operand());
    b.Set(b.Element(ints, Int(2)), b.Expr(op::Multiply, n.operand(), f.operand()));
    b.Set(k.operand(), b.Expr(op::Add, b.Str("x"), ints.operand()));
    b.ElseIf(b.Expr(op::Equal, n.operand(), Int(7)));
    b.Gosub("sub");
    b.Else();
    b.LoopEnd();
    b.Goto("out");
    b.EndIf();
    b.LoopAgain();
    b.LoopEnd();
    b.Label("sub");
    b.Do(call);
    b.Delete(ScriptBuilder::Object(slots));
    b.Delete(b.ObjectArray(slots, 3));
    b.Statement(op::SaveState, b.Str("state.dat"));
    b.FramePeriod(Int(50));
    b.LoopTest(Int(0));
    b.Wait(Int(1));
    b.Return();
    b.Label("out");
    b.Send(b.Expr(op::Add, s.operand(), b.Expr(op::Negate, f.operand())));
    b.EndRun();
    b.End();
    return b;
}

// Sends stderr (where headless message boxes go) nowhere while it lives.
class QuietMessages {
public:
    QuietMessages() : saved_(dup(2)) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
        unsetenv("RV_MESSAGE_LOG");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    ~QuietMessages() {
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_;
};

// Loads `file` when it can and runs a few frames with a host that feeds back
// odd values and re-enters the machine.
void RunIfLoaded(const std::vector<uint8_t>& file, uint32_t seed, long steps = 3000) {
    std::unique_ptr<ScriptImage> image;
    if (ReadScriptImage(file.data(), file.size(), &image) != LoadStatus::Loaded) return;
    MachineHarness h;
    h.image = std::move(image);
    h.machine.Attach(h.image.get());
    h.state.quit = false;
    std::mt19937 rng(seed);
    h.host.onCall = [&](int32_t, Value* result) {
        switch (rng() % 6) {
            case 0: {
                result->type = int32_t(rng() % 6);
                for (uint8_t& byte : result->bytes) byte = uint8_t(rng());  // unterminated text too
                break;
            }
            case 1: h.machine.JumpToLabel(rng() % 2 ? "top" : "no such label"); break;
            case 2: h.machine.SetPosition(int32_t(rng() % 64) - 8); break;
            case 3: h.machine.EvaluateOperand(int32_t(rng() % 12) - 1, int32_t(rng() % 400) - 50, result); break;
            case 4: h.state.waitCount = int32_t(rng() % 3) - 1; break;
            default: break;
        }
    };
    h.Run(6, steps);
    // Whatever it did, the machine still answers.
    h.machine.Position();
    h.machine.Evaluate(int32_t(rng() % 100));
}

TEST(DamagedScriptTest, EveryTruncationIsRefusedOrRunsSafely) {
    QuietMessages quiet;
    const std::vector<uint8_t> file = RichScript().Build();
    int loaded = 0;
    for (std::size_t size = 0; size < file.size(); ++size) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + long(size));
        std::unique_ptr<ScriptImage> image;
        LoadStatus status = ReadScriptImage(cut.data(), cut.size(), &image);
        if (status == LoadStatus::Loaded) ++loaded;
        RunIfLoaded(cut, uint32_t(size), 500);
    }
    // Only cuts inside the code section keep every section inside the body.
    const script::Layout layout = RichScript().ComputeLayout();
    EXPECT_EQ(loaded, int(file.size() - 28 - layout.codeOffset * 4));
}

// Every section start moved to every word of the body: code read from strings
// and variables, variables read from code, and so on.
TEST(DamagedScriptTest, SectionsAtEveryOffsetRunSafely) {
    QuietMessages quiet;
    const std::vector<uint8_t> good = RichScript().Build();
    const uint32_t bodyWords = uint32_t((good.size() - 28) / 4);
    for (int word : {3, 4, 5, 6}) {
        for (uint32_t at = 0; at <= bodyWords; at += (word == 6 ? 1 : 5)) {
            std::vector<uint8_t> file = good;
            std::memcpy(file.data() + word * 4, &at, 4);
            RunIfLoaded(file, at * 7 + uint32_t(word), 800);
        }
    }
}

// Random records: statements and operators from the table and others, operand
// kinds of every sort with values around and beyond the section sizes.
TEST(DamagedScriptTest, RandomRecordsRunSafely) {
    QuietMessages quiet;
    std::mt19937 rng(2024);
    std::vector<int16_t> opcodes;
    for (const OpcodeInfo& info : kOpcodeTable)
        if (info.kind != OpcodeClass::CallRecord) opcodes.push_back(info.number);
    for (int16_t extra : {int16_t(3), int16_t(100), int16_t(199), int16_t(201), int16_t(-1), int16_t(30)})
        opcodes.push_back(extra);
    auto value = [&]() -> int32_t {
        switch (rng() % 8) {
            case 0: return INT32_MIN;
            case 1: return INT32_MAX;
            case 2: return -int32_t(rng() % 100);
            default: return int32_t(rng() % 300);
        }
    };
    for (int script = 0; script < 300; ++script) {
        ScriptBuilder b;
        b.AddObjectArray(int32_t(rng() % 4));
        for (int v = int(rng() % 6); v > 0; --v) {
            switch (rng() % 4) {
                case 0: b.AddInteger(value()); break;
                case 1: b.AddFloat(float(value())); break;
                case 2: b.AddString("abc"); break;
                default: b.AddArray(variable::Block, 2); break;
            }
        }
        for (int k = int(rng() % 4); k > 0; --k) b.AddStringConstant(rng() % 2 ? "top" : std::string(256, 'w'));
        for (int c = int(rng() % 5); c > 0; --c)
            b.AddCallRecord(int16_t(rng() % 12), value(), value(), value(), value(), value());
        b.SetAppendEnd(rng() % 4 != 0);
        for (int r = 2 + int(rng() % 40); r > 0; --r) {
            Operand a{int32_t(rng() % 12) - 1, value()}, bb{int32_t(rng() % 12) - 1, value()};
            if (rng() % 3 == 0) a.value = int32_t(rng() % 40);  // often a record of this script
            b.Emit(opcodes[rng() % opcodes.size()], a, bb, int16_t(rng() % 3 ? 1 : 0));
        }
        RunIfLoaded(b.Build(), uint32_t(script), 3000);
    }
}

// ------------------------------------------- out-of-range names, one by one

TEST(DamagedScriptTest, OperandsOutsideTheirSectionsGiveZero) {
    MessageLog log;
    ScriptBuilder b;
    Variable n = b.AddInteger(5);
    Variable s = b.AddString("last");  // the last entry: 67 words to the area's end
    b.AddStringConstant("only");
    const int32_t areaWords = s.offset + variable::kLongWords;
    Operand farElement = b.Element(s, Int(1000));
    Operand negativeElement = b.Element(s, Int(-1000));
    Operand shortTextElement = b.Expr(op::TextElement, Operand{operand::Variable, areaWords + 10}, Int(1));
    MachineHarness h(b);
    struct Case {
        const char* name;
        int32_t kind, value;
    } cases[] = {
        {"string constant past the section", operand::String, 1},
        {"negative string constant", operand::String, -1},
        {"huge string constant", operand::String, INT32_MAX},
        {"variable past the area", operand::Variable, areaWords},
        {"negative variable", operand::Variable, -4},
        {"string entry running past the area", operand::Variable, s.offset + 1},
        {"integer entry in the last three words", operand::Variable, areaWords - 3},
        {"record past the code", operand::Record, 10000},
        {"negative record", operand::Record, -1},
        {"computed variable past the area", operand::ComputedVariable, farElement.value},
        {"computed variable before the area", operand::ComputedVariable, negativeElement.value},
    };
    for (const Case& c : cases) {
        Value v = h.machine.EvaluateOperand(c.kind, c.value);
        EXPECT_EQ(v.type, kInteger) << c.name;
        EXPECT_EQ(v.integer, 0) << c.name;
    }
    EXPECT_EQ(h.machine.Evaluate(shortTextElement.value).integer, areaWords + 10 + 4);
    // A record past the code is Integer 0, which names the first variable.
    EXPECT_EQ(h.machine.EvaluateOperand(operand::ComputedVariable, 10000).integer, 5);
    EXPECT_EQ(h.machine.EvaluateOperand(operand::Variable, n.offset).integer, 5);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(DamagedScriptTest, AssignmentsOutsideTheAreaDoNothing) {
    ScriptBuilder b;
    Variable s = b.AddString("keep");
    b.AddStringConstant("constant");
    const int32_t areaWords = s.offset + variable::kLongWords;
    b.Set(b.Element(s, Int(1)), b.Str("overflow"));
    b.Set(Operand{operand::Variable, areaWords - 1}, Int(1));
    b.Set(Operand{operand::Variable, -1}, Int(1));
    b.AddTo(Operand{operand::Variable, s.offset + 2}, b.Str("misaligned"));
    b.Send(b.Str("went on"));
    b.End();
    MachineHarness h(b);
    const std::vector<uint8_t> before(h.image->Body(), h.image->Body() + h.image->BodySize());
    h.Run();
    EXPECT_EQ(h.sent, std::vector<std::string>{"went on"});
    std::vector<uint8_t> after(h.image->Body(), h.image->Body() + h.image->BodySize());
    EXPECT_EQ(before, after);
}

// Records that evaluate themselves, directly, in a ring or in a tree, end at
// the nesting limit or the statement's evaluation budget with Integer 0 and
// the run goes on; so does a chain deeper than the nesting limit.
TEST(DamagedScriptTest, SelfReferencesStopAtTheNestingLimit) {
    QuietMessages quiet;
    ScriptBuilder b;
    const int32_t self = b.CodeCount();
    b.Expr(op::Add, Operand{operand::Record, self}, Int(1));
    const int32_t ring = b.CodeCount();
    b.Expr(op::Evaluate, Operand{operand::Record, ring + 1});
    b.Expr(op::Add, Operand{operand::ComputedVariable, ring}, Int(1));
    Operand chain = Int(0);
    for (int i = 0; i < Machine::kMaxDepth + 200; ++i) chain = b.Expr(op::Add, chain, Int(1));
    // A tree: each record evaluates the other twice, far past any budget.
    const int32_t tree = b.CodeCount();
    b.Expr(op::Multiply, Operand{operand::Record, tree + 1}, Operand{operand::Record, tree + 1});
    b.Expr(op::Add, b.Str("1.8e19 "), Operand{operand::Record, tree});
    b.Do(Operand{operand::Record, self});
    b.Do(Operand{operand::Record, ring});
    b.Do(Operand{operand::Record, tree});
    b.Send(b.Expr(op::Add, b.Str(""), chain));
    b.Send(b.Str("went on"));
    b.End();
    MachineHarness h(b);
    h.host.onCall = [&](int32_t first, Value* r) { h.machine.EvaluateOperand(operand::CallSequence, first, r); };
    h.Run();
    ASSERT_EQ(h.sent.size(), 2u);
    // The innermost records beyond the limit count as 0.
    EXPECT_EQ(h.sent[0], std::to_string(Machine::kMaxDepth - 1));
    EXPECT_EQ(h.sent[1], "went on");
    // A call sequence that runs itself through the host also ends.
    Value v = h.machine.EvaluateOperand(operand::CallSequence, 0);
    EXPECT_EQ(v.type, kInteger);
}

TEST(DamagedScriptTest, PositionsOutsideTheCode) {
    {
        // No end record: the run stops where the code stops.
        ScriptBuilder b;
        b.Send(b.Str("only"));
        b.SetAppendEnd(false);
        MachineHarness h(b);
        EXPECT_EQ(h.Run(), 1);
        EXPECT_TRUE(h.state.quit);
        EXPECT_EQ(h.sent, std::vector<std::string>{"only"});
    }
    {
        // An end record with marker 0 is passed over by execution.
        ScriptBuilder b;
        b.Emit(op::End, {}, {}, 0);
        b.Send(b.Str("behind"));
        b.SetAppendEnd(false);
        MachineHarness h(b);
        h.Run();
        EXPECT_TRUE(h.state.quit);
        EXPECT_EQ(h.sent, std::vector<std::string>{"behind"});
    }
    {
        // A loop test reached through an operand with no loop test before the
        // position leaves the position alone; set positions outside the code
        // are ignored.
        ScriptBuilder b;
        b.Do(Operand{operand::Record, 2});
        b.Send(b.Str("next"));
        b.Expr(op::LoopTest, Int(1));
        b.End();
        MachineHarness h(b);
        h.machine.SetPosition(INT32_MAX);
        h.machine.SetPosition(INT32_MIN);
        h.Run();
        EXPECT_EQ(h.sent, std::vector<std::string>{"next"});
    }
    {
        // An empty code section: the first frame ends the run.
        MachineHarness h(std::vector<uint8_t>(28, 0));
        EXPECT_EQ(h.Run(), 1);
        EXPECT_TRUE(h.state.quit);
        h.machine.JumpToLabel("anything");
    }
}

TEST(DamagedScriptTest, DetachedMachineIsHarmless) {
    QuietMessages quiet;
    MachineState state;
    test::RecordingHost host;
    Machine machine(state, host);
    machine.Attach(nullptr);
    state.quit = false;
    machine.Step();
    EXPECT_TRUE(state.quit);
    EXPECT_EQ(machine.EvaluateOperand(operand::String, 0).integer, 0);
    EXPECT_EQ(machine.EvaluateOperand(operand::Variable, 0).integer, 0);
    EXPECT_EQ(machine.Evaluate(3).integer, 0);
    machine.JumpToLabel("x");
    machine.SetPosition(0);
}

}  // namespace
}  // namespace rv::player
