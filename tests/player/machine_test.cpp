/*
 * Builds small scripts in memory, runs them on the virtual machine and checks its arithmetic,
 * stored variables, control flow and what it asks of its host. Every script is composed first with
 * ScriptBuilder, because constructing a MachineHarness builds and loads the finished image, and
 * records added afterwards would not reach it. From there a test either evaluates one record
 * directly by its index, which leaves out the statement walk, or lets the harness run whole frames
 * and looks at the texts sent and the host calls. Tests that expect message boxes keep a
 * MessageLog alive around the run and compare its complete list of lines, so an extra box fails
 * them as surely as a missing one.
 */
#include "player/machine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "player/opcodes.h"
#include "tests/player/machine_harness.h"
#include "tests/support/ci.h"
#include "tests/support/comma_locale.h"

namespace rv::player {
namespace {

using script::Flt;
using script::Int;
using script::Operand;
using script::ScriptBuilder;
using script::Variable;
using test::MachineHarness;
using test::MessageLog;

// The caption in brackets is part of each line in the message log, and the tests compare whole
// lines.
const std::string kUnknownOperator = "[エラー報告] 演算子が存在しない";
const std::string kObjectReferenced = "[エラー報告] オブジェクトが参照されました";

// A number fills only the first 4 payload bytes and a text only its own length. The rest must be
// zero, because Values are also compared as raw memory further down and stale bytes there would
// make equal values differ.
bool PayloadZeroFrom(const Value& v, std::size_t from) {
    for (std::size_t i = from; i < kPayloadSize; ++i)
        if (v.bytes[i]) return false;
    return true;
}

// ---------------------------------------------------------------- operators

// An operand of an operator case: a constant, a string constant or a block
// variable (the only way to make a Block).
struct Arg {
    char kind;  // 'i' integer, 'f' float, 's' string, 'b' block
    int32_t i = 0;
    float f = 0;
    std::string s;
};
// The short makers keep the case tables readable. Each fills only the field its kind uses, and B
// carries no data because Make supplies the bytes of the block.
Arg I(int32_t n) { return {'i', n, 0, {}}; }
Arg F(float f) { return {'f', 0, f, {}}; }
Arg S(std::string s) { return {'s', 0, 0, std::move(s)}; }
Arg B() { return {'b', 0, 0, {}}; }

// Strings and blocks are added to the builder here, so this has to be called before the harness is
// made from that builder.
Operand Make(ScriptBuilder& b, const Arg& a) {
    switch (a.kind) {
        case 'i': return Int(a.i);
        case 'f': return Flt(a.f);
        case 's': return b.Str(a.s);
        default: {
            // The block is filled with nonzero bytes so that a result of 0 for a Block operand
            // cannot come from simply reading its payload as a number.
            uint8_t bytes[256];
            std::memset(bytes, 0x5a, sizeof bytes);
            return b.AddBlock(bytes).operand();
        }
    }
}

// Both operands are given even for Not and Negate, since the second one still takes part: Negate
// of the Integer 2 with a Float 0.0 beside it gives the Float -2.0.
struct OperatorCase {
    const char* name;
    int16_t opcode;
    Arg a, b;
    // The kind letter fixes the type of the result as well as its value, so an Integer 3 does not
    // pass for a Float 3.0.
    Arg expected;  // 'i', 'f' or 's'
    bool unknown = false;
};

// gtest accepts only letters, digits and underscores in a parameter name and needs each one to be
// unique within its suite, which the case names must respect.
std::string Show(const OperatorCase& c) { return c.name; }

class OperatorTest : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorTest, GivesTheTableResult) {
    const OperatorCase& c = GetParam();
    // The log has to exist before the machine runs, since its constructor sets the environment
    // variable that names the log file.
    MessageLog log;
    ScriptBuilder b;
    Operand a = Make(b, c.a), bb = Make(b, c.b);
    // Expr only adds a record and returns an operand whose value is the index of that record.
    // Evaluate takes this index directly, so no statement has to run.
    Operand e = b.Expr(c.opcode, a, bb);
    MachineHarness h(b);
    Value v = h.machine.Evaluate(e.value);
    switch (c.expected.kind) {
        case 'i':
            ASSERT_EQ(v.type, kInteger);
            EXPECT_EQ(v.integer, c.expected.i);
            EXPECT_TRUE(PayloadZeroFrom(v, 4));
            break;
        case 'f':
            ASSERT_EQ(v.type, kFloat);
            // Bits are compared because 0.0 and -0.0 are equal as floats. NegateFloatZero would
            // otherwise accept a result that lost its sign.
            EXPECT_EQ(std::bit_cast<uint32_t>(v.real), std::bit_cast<uint32_t>(c.expected.f))
                << v.real << " expected " << c.expected.f;
            EXPECT_TRUE(PayloadZeroFrom(v, 4));
            break;
        default:
            ASSERT_EQ(v.type, kString);
            EXPECT_EQ(std::string(v.text), c.expected.s);
            EXPECT_TRUE(PayloadZeroFrom(v, c.expected.s.size()));
    }
    // For a known operator the expected list is empty, so an unexpected message box fails the case
    // too.
    std::vector<std::string> expectedLines;
    if (c.unknown) expectedLines.push_back(kUnknownOperator);
    EXPECT_EQ(log.Lines(), expectedLines);
}

// Leaves room for 5 more bytes under the limit of 255: joining ten digits to it keeps "01234" and
// drops the rest.
const std::string k250(250, 'a');

// The left operand decides how Add and the comparisons work. "1" + 2 joins to "12" while 1 + "2"
// adds to 3, and "abc" == 5 compares texts while 5 < "abc" compares numbers, with "abc" read as 0.
// Multiply, Subtract and Divide read texts as numbers on either side. With a String on the left,
// And and Or look at raw words, so -0.0 counts as set because of its sign bit. Texts compare as
// unsigned bytes, which puts the lead byte 0x82 behind "z".
INSTANTIATE_TEST_SUITE_P(
    TextRules, OperatorTest,
    ::testing::Values(
        OperatorCase{"StringPlusIntegerJoins", op::Add, S("1"), I(2), S("12")},
        OperatorCase{"IntegerPlusStringAdds", op::Add, I(1), S("2"), I(3)},
        OperatorCase{"StringPlusFloatUsesSixDecimals", op::Add, S("a"), F(1.5f), S("a1.500000")},
        OperatorCase{"EmptyPlusNegative", op::Add, S(""), I(-7), S("-7")},
        OperatorCase{"JoinIsCutAt255Bytes", op::Add, S(k250), S("0123456789"), S(k250 + "01234")},
        OperatorCase{"StringPlusBlockAddsNothing", op::Add, S("a"), B(), S("a")},
        OperatorCase{"StringEqualsIntegerText", op::Equal, S("12"), I(12), I(1)},
        OperatorCase{"StringComparedWithIntegerComparesTexts", op::Equal, S("abc"), I(5), I(0)},
        OperatorCase{"IntegerComparedWithStringComparesNumbers", op::Less, I(5), S("abc"), I(0)},
        OperatorCase{"IntegerGreaterThanTextWithoutDigits", op::Greater, I(5), S("abc"), I(1)},
        OperatorCase{"AbcLessThanAbd", op::Less, S("abc"), S("abd"), I(1)},
        OperatorCase{"UpperCaseSortsBeforeLowerCase", op::Less, S("B"), S("a"), I(1)},
        OperatorCase{"BytesCompareUnsigned", op::Less, S("z"), S("\x82\xa0"), I(1)},
        OperatorCase{"NotEqualTexts", op::NotEqual, S("a"), S("b"), I(1)},
        OperatorCase{"LessOrEqualOnEqualTexts", op::LessOrEqual, S("abc"), S("abc"), I(1)},
        OperatorCase{"GreaterOrEqualTexts", op::GreaterOrEqual, S("abc"), S("abd"), I(0)},
        OperatorCase{"GreaterTexts", op::Greater, S("b"), S("a"), I(1)},
        OperatorCase{"NotOfEmptyText", op::Not, S(""), I(0), I(1)},
        OperatorCase{"NotOfText", op::Not, S("0"), I(0), I(0)},
        OperatorCase{"AndUsesRawWords", op::And, S("x"), S("y"), I(1)},
        OperatorCase{"AndWithZero", op::And, S("x"), I(0), I(0)},
        OperatorCase{"OrSeesTheBitsOfMinusZero", op::Or, S(""), F(-0.0f), I(1)},
        OperatorCase{"OrOfEmptyAndZero", op::Or, S(""), I(0), I(0)},
        OperatorCase{"StringTimesIntegerIsNumeric", op::Multiply, S("3"), I(4), I(12)},
        OperatorCase{"StringMinusString", op::Subtract, S("10"), S("4"), I(6)},
        OperatorCase{"StringDividedByFloat", op::Divide, S("7.5"), F(2.0f), F(3.75f)},
        OperatorCase{"StringTimesBlock", op::Multiply, S("3"), B(), I(0)}),
    [](const auto& info) { return Show(info.param); });

// One Float operand makes the arithmetic Float, but Remainder, the comparisons and the logic
// operators still give an Integer. Remainder cuts both sides to integers first: 7.9 and 3 become 7
// % 3 = 1, and a divisor of 0.5 becomes 0, which gives 0. Integer overflow wraps, so INT32_MAX * 2
// is -2, yet INT32_MIN / -1 gives 0 like a division by zero. Float division by zero gives
// infinity. Between two numbers Or treats -0.0 as zero, unlike the String case above.
INSTANTIATE_TEST_SUITE_P(
    NumberRules, OperatorTest,
    ::testing::Values(
        OperatorCase{"SevenByTwo", op::Divide, I(7), I(2), I(3)},
        OperatorCase{"MinusSevenByTwo", op::Divide, I(-7), I(2), I(-3)},
        OperatorCase{"MinusSevenRemainderTwo", op::Remainder, I(-7), I(2), I(-1)},
        OperatorCase{"SevenRemainderMinusTwo", op::Remainder, I(7), I(-2), I(1)},
        OperatorCase{"FloatSevenByTwo", op::Divide, F(7.0f), I(2), F(3.5f)},
        OperatorCase{"SevenByFloatTwo", op::Divide, I(7), F(2.0f), F(3.5f)},
        OperatorCase{"DivideByZero", op::Divide, I(5), I(0), I(0)},
        OperatorCase{"RemainderByZero", op::Remainder, I(5), I(0), I(0)},
        OperatorCase{"SmallestByMinusOne", op::Divide, I(INT32_MIN), I(-1), I(0)},
        OperatorCase{"SmallestRemainderMinusOne", op::Remainder, I(INT32_MIN), I(-1), I(0)},
        OperatorCase{"FloatByZero", op::Divide, F(1.0f), F(0.0f), F(INFINITY)},
        OperatorCase{"FloatRemainderTruncates", op::Remainder, F(7.9f), I(3), I(1)},
        OperatorCase{"FloatRemainderKeepsSignOfA", op::Remainder, F(-7.9f), F(2.5f), I(-1)},
        OperatorCase{"FloatRemainderByZero", op::Remainder, F(7.9f), F(0.5f), I(0)},
        OperatorCase{"MultiplyWraps", op::Multiply, I(INT32_MAX), I(2), I(-2)},
        OperatorCase{"AddWraps", op::Add, I(INT32_MAX), I(1), I(INT32_MIN)},
        OperatorCase{"SubtractWraps", op::Subtract, I(INT32_MIN), I(1), I(INT32_MAX)},
        OperatorCase{"NegateSmallestWraps", op::Negate, I(INT32_MIN), I(9), I(INT32_MIN)},
        OperatorCase{"Negate", op::Negate, I(5), I(0), I(-5)},
        OperatorCase{"NegateFloat", op::Negate, F(1.5f), I(0), F(-1.5f)},
        OperatorCase{"NegateFloatZero", op::Negate, F(0.0f), I(0), F(-0.0f)},
        OperatorCase{"FloatModeWhenBIsFloat", op::Negate, I(2), F(0.0f), F(-2.0f)},
        OperatorCase{"NotZero", op::Not, I(0), I(0), I(1)},
        OperatorCase{"NotNonzero", op::Not, I(3), I(0), I(0)},
        OperatorCase{"NotMinusZeroIsOne", op::Not, F(-0.0f), I(0), I(1)},
        OperatorCase{"And", op::And, I(2), I(3), I(1)},
        OperatorCase{"AndZero", op::And, I(2), I(0), I(0)},
        OperatorCase{"Or", op::Or, I(0), I(4), I(1)},
        OperatorCase{"OrZeros", op::Or, I(0), I(0), I(0)},
        OperatorCase{"AndFloat", op::And, F(0.5f), I(1), I(1)},
        OperatorCase{"OrFloatZeros", op::Or, F(0.0f), F(-0.0f), I(0)},
        OperatorCase{"MultiplyFloat", op::Multiply, F(1.5f), I(3), F(4.5f)},
        OperatorCase{"AddFloat", op::Add, I(1), F(0.25f), F(1.25f)},
        OperatorCase{"SubtractFloat", op::Subtract, F(1.0f), F(0.25f), F(0.75f)},
        OperatorCase{"Equal", op::Equal, I(4), I(4), I(1)},
        OperatorCase{"NotEqual", op::NotEqual, I(4), I(4), I(0)},
        OperatorCase{"LessOrEqual", op::LessOrEqual, I(4), I(4), I(1)},
        OperatorCase{"GreaterOrEqual", op::GreaterOrEqual, I(3), I(4), I(0)},
        OperatorCase{"Less", op::Less, I(-1), I(0), I(1)},
        OperatorCase{"Greater", op::Greater, I(-1), I(0), I(0)},
        OperatorCase{"FloatGreater", op::Greater, F(1.5f), I(1), I(1)},
        OperatorCase{"IntegerEqualsFloat", op::Equal, I(2), F(2.0f), I(1)},
        OperatorCase{"FloatMinusZeroEqualsZero", op::Equal, F(-0.0f), I(0), I(1)},
        OperatorCase{"BlockOnTheLeft", op::Add, B(), I(1), I(0)},
        OperatorCase{"BlockOnTheRight", op::Add, I(1), B(), I(0)},
        OperatorCase{"BlocksCompared", op::Equal, B(), B(), I(0)}),
    [](const auto& info) { return Show(info.param); });

// An unknown operator shows one message and gives Integer 0. A Block operand is settled earlier,
// so opcode 113 with a Block on the left gives 0 without a message. Assign and AddTo count as
// unknown operators when their left side is a constant and not a variable.
INSTANTIATE_TEST_SUITE_P(
    UnknownOperators, OperatorTest,
    ::testing::Values(OperatorCase{"Opcode100", 100, I(1), I(2), I(0), true},
                      OperatorCase{"Opcode200", 200, S("a"), I(2), I(0), true},
                      OperatorCase{"BlockComesBeforeTheUnknownOperator", 113, B(), I(2), I(0), false},
                      OperatorCase{"AssignToAConstant", op::Assign, I(1), I(2), I(0), true},
                      OperatorCase{"AddToAString", op::AddTo, S("a"), I(2), I(0), true}),
    [](const auto& info) { return Show(info.param); });

// Script arithmetic is the same whatever locale a plug-in set: texts of
// floats keep '.', and texts read as floats take '.' only.
TEST(MachineTest, ArithmeticIgnoresACommaDecimalLocale) {
    test::CommaDecimalLocale comma;
    if (!comma.Active()) {
        // On CI a locale that cannot be set is a failure, because a skipped test there would let
        // the check disappear unnoticed.
        if (test::OnCi()) FAIL() << comma.Problem();
        GTEST_SKIP() << comma.Problem();
    }
    ScriptBuilder b;
    Variable f = b.AddFloat(), t = b.AddString();
    // The text "2.5" is read as 2.5, then "0.5" * 3.0 = 1.5 is added, so f holds 4.0 and its text
    // is "4.000000".
    b.Set(ScriptBuilder::Var(f), b.Str("2.5"));
    b.AddTo(ScriptBuilder::Var(f), b.Expr(op::Multiply, b.Str("0.5"), Flt(3.0f)));
    b.Set(ScriptBuilder::Var(t), ScriptBuilder::Var(f));
    b.Send(ScriptBuilder::Var(t));
    b.Send(b.Expr(op::Add, b.Str("x"), b.Expr(op::Divide, Flt(1.0f), Int(4))));
    // Reading stops at the comma, which leaves 1 and not 1.5. A number parser that followed the
    // locale would send "1.500000" instead.
    b.Set(ScriptBuilder::Var(f), b.Str("1,5"));
    b.Set(ScriptBuilder::Var(t), ScriptBuilder::Var(f));
    b.Send(ScriptBuilder::Var(t));
    b.End();
    MachineHarness h(b);
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"4.000000", "x0.250000", "1.000000"}));
}

// ------------------------------------------------------ canonical values out

TEST(MachineTest, ValuesThatLeaveTheMachineAreCanonical) {
    ScriptBuilder b;
    uint8_t ff[256];
    // With every byte set beforehand, anything the assignment leaves behind the 4 bytes of the new
    // number stays visible.
    std::memset(ff, 0xff, sizeof ff);
    Variable block = b.AddBlock(ff);
    Variable n = b.AddInteger(-3);
    Operand sum = b.Expr(op::Add, n.operand(), Int(10));
    Operand half = b.Expr(op::Divide, Flt(3.0f), Int(2));
    // The sum is -3 + 10 = 7. Storing an Integer in a Block must write the number and clear the
    // other 252 bytes.
    b.Set(block.operand(), sum);
    b.Send(half);
    MachineHarness h(b);
    // Poison the register so a partial write would show.
    std::memset(&h.state.result, 0xee, sizeof(Value));
    h.Run(1);
    // The harness hands on and clears only Strings, so the Float 3.0 / 2 = 1.5 is still in the
    // register after the frame.
    ASSERT_EQ(h.state.result.type, kFloat);
    EXPECT_EQ(h.state.result.real, 1.5f);
    EXPECT_TRUE(PayloadZeroFrom(h.state.result, 4));

    Value stored = h.machine.EvaluateOperand(operand::Variable, block.offset);
    ASSERT_EQ(stored.type, kBlock);
    EXPECT_EQ(stored.integer, 7);
    EXPECT_TRUE(PayloadZeroFrom(stored, 4));

    // Three further ways out of the machine: an operator record, a Float constant passed as its
    // bits (here 1.0) and a plain Integer variable.
    for (Value v : {h.machine.Evaluate(sum.value), h.machine.EvaluateOperand(operand::Float, 0x3f800000),
                    h.machine.EvaluateOperand(operand::Variable, n.offset)}) {
        EXPECT_TRUE(PayloadZeroFrom(v, 4));
    }
}

// ------------------------------------------------- shortcuts and the rules

// The machine works on integer variables and texts in place, and skips
// building values that a statement drops. Every operator on every pairing of
// such operands must give what the general evaluation gives, which the same
// operands reach when wrapped (a variable as element 0 of itself, a constant
// as a record that adds nothing).
TEST(MachineTest, ShortcutsAgreeWithTheGeneralEvaluation) {
    struct Source {
        char kind;  // 'I' integer variable, 'F' float variable, 'S' string variable, 'i' / 's' constants
        int32_t n;
        std::string text;
    };
    // Six variables and five constants. The 256-byte texts have no terminator within their
    // storage, so they reach the cut at 255 bytes. A float variable is given 1.5 whatever its n
    // says.
    const Source sources[] = {{'I', 7, {}},  {'I', -3, {}},    {'F', 0, {}},  {'i', 7, {}},
                              {'i', 0, {}},  {'S', 0, "abc"},  {'S', 0, ""},  {'S', 0, std::string(256, 'y')},
                              {'s', 0, "abd"}, {'s', 0, std::string(256, 'y')}, {'s', 0, "12"}};
    // What one run leaves behind: the value of the record, a copy of all variables after it, and
    // whether the if branch ran. The area is copied because the image goes away with the harness
    // inside run.
    struct Built {
        Value value;
        std::vector<uint8_t> area;
        bool taken = false;
    };
    // form 0: plain operands, value of the record; 1: wrapped operands; 2:
    // plain operands in an evaluate statement; 3: plain operands as the
    // condition of an if statement.
    auto run = [&](int16_t opcode, const Source& x, const Source& y, int form) {
        // Each form gets a fresh script. Operators that assign change their variable, so forms
        // sharing one image would start from different values.
        ScriptBuilder b;
        Variable vx, vy;
        if (x.kind == 'I') vx = b.AddInteger(x.n);
        if (x.kind == 'F') vx = b.AddFloat(1.5f);
        if (x.kind == 'S') vx = b.AddString(x.text);
        if (y.kind == 'I') vy = b.AddInteger(y.n);
        if (y.kind == 'F') vy = b.AddFloat(1.5f);
        if (y.kind == 'S') vy = b.AddString(y.text);
        auto operand = [&](const Source& src, const Variable& v) {
            bool variable = src.kind == 'I' || src.kind == 'F' || src.kind == 'S';
            Operand plain = variable ? v.operand() : src.kind == 'i' ? Int(src.n) : b.Str(src.text);
            // Only form 1 wraps its operands. The wrapped operand has the same value but is a
            // computed record, which takes the machine off the shortcuts.
            if (form != 1) return plain;
            if (variable) return b.Element(v, Int(0));
            return src.kind == 'i' ? b.Expr(op::Add, plain, Int(0)) : b.Expr(op::Add, plain, b.Str(""));
        };
        Operand a = operand(x, vx), bb = operand(y, vy);
        Operand e = b.Expr(opcode, a, bb);
        if (form == 2) b.Do(e);
        if (form == 3) {
            b.If(e);
            b.Send(b.Str("taken"));
            b.EndIf();
            b.End();
        }
        MachineHarness h(b);
        Built built;
        // Forms 2 and 3 do not ask for the value of the record, so it stays zero there and only
        // the variables and the branch are compared.
        built.value = Value::Zero();
        if (form == 2) h.machine.Step();
        if (form == 3) h.Run();
        if (form < 2) built.value = h.machine.Evaluate(e.value);
        built.taken = !h.sent.empty();
        built.area.assign(h.image->VariableArea(), h.image->VariableArea() + h.image->VariableAreaSize());
        return built;
    };
    for (const OpcodeInfo& info : kOpcodeTable) {
        // Index operators are left out here, since IndexOperatorsStepByEntryLength checks them
        // separately.
        if (info.kind != OpcodeClass::Operator || (info.flags & kIndex)) continue;
        for (const Source& x : sources) {
            bool variable = x.kind == 'I' || x.kind == 'F' || x.kind == 'S';
            if ((info.flags & kAssigns) && !variable) continue;  // an unknown operator then
            for (const Source& y : sources) {
                // An operator that assigns is tried with 6 x 11 pairings and the others with 11 x
                // 11, each in all four forms. An operator added to the table is covered here
                // without further work.
                Built plain = run(info.number, x, y, 0), wrapped = run(info.number, x, y, 1);
                Built dropped = run(info.number, x, y, 2), condition = run(info.number, x, y, 3);
                std::string what = std::string(info.name) + " " + x.kind + " " + y.kind;
                // The whole Value is compared as memory, including payload bytes behind the number
                // or text, so a shortcut that leaves stale bytes fails even when the value looks
                // right.
                EXPECT_EQ(std::memcmp(&plain.value, &wrapped.value, sizeof(Value)), 0) << what;
                EXPECT_EQ(plain.area, wrapped.area) << what;
                // Dropping the result in an evaluate statement must not drop the side effect: an
                // assignment still has to change its variable.
                EXPECT_EQ(plain.area, dropped.area) << what;
                EXPECT_EQ(condition.taken, plain.value.IsTrue()) << what;
                EXPECT_EQ(plain.area, condition.area) << what;
            }
        }
    }
}

// A variable's type word can change while the script runs (a state file
// restores whole entries); statements on it then follow the new type.
TEST(MachineTest, StatementsFollowATypeWordThatChanged) {
    ScriptBuilder b;
    Variable x = b.AddInteger(3);
    b.If(b.Expr(op::Less, x.operand(), Int(5)));
    b.Send(b.Str("less"));
    b.EndIf();
    b.AddTo(x.operand(), Int(1));
    b.Send(b.Expr(op::Add, b.Str(""), x.operand()));
    b.End();
    MachineHarness h(b);
    // Word 1 of an entry is its type and word 3 the start of its data. Both are changed after
    // loading and before the first statement, so nothing worked out at load time may be relied on.
    uint32_t* entry = h.image->VariableWordsData() + x.offset;
    entry[1] = variable::Float;
    entry[3] = std::bit_cast<uint32_t>(7.5f);
    h.Run();
    // As a Float, 7.5 is not less than 5, so "less" is not sent, and adding 1 gives 8.5. Keeping
    // to the old Integer type would read the float bits as a huge number.
    EXPECT_EQ(h.sent, std::vector<std::string>{"8.500000"});
}

// ------------------------------------------------------------- assignments

TEST(MachineTest, AssignmentConvertsToTheVariableType) {
    // Each variable keeps its own type and the assigned value is converted: "12abc" gives 12 from
    // its leading digits, 3 becomes 3.0, and 2.5 becomes a text with six decimals. A Block is the
    // exception and takes the payload bytes as they are.
    ScriptBuilder b;
    Variable i = b.AddInteger(), f = b.AddFloat(), s = b.AddString("old text"), k = b.AddBlock();
    Operand setI = b.Expr(op::Assign, i.operand(), b.Str("12abc"));
    Operand setF = b.Expr(op::Assign, f.operand(), Int(3));
    Operand setS = b.Expr(op::Assign, s.operand(), Flt(2.5f));
    Operand setK = b.Expr(op::Assign, k.operand(), b.Str("raw"));
    MachineHarness h(b);

    Value v = h.machine.Evaluate(setI.value);  // the result is the new value
    EXPECT_EQ(v.type, kInteger);
    EXPECT_EQ(v.integer, 12);
    v = h.machine.Evaluate(setF.value);
    EXPECT_EQ(v.type, kFloat);
    EXPECT_EQ(v.real, 3.0f);
    v = h.machine.Evaluate(setS.value);
    EXPECT_EQ(v.type, kString);
    EXPECT_STREQ(v.text, "2.500000");
    EXPECT_TRUE(PayloadZeroFrom(v, 8));
    v = h.machine.Evaluate(setK.value);
    EXPECT_EQ(v.type, kBlock);
    EXPECT_STREQ(v.text, "raw");  // the String's payload bytes, copied raw
    EXPECT_TRUE(PayloadZeroFrom(v, 3));
}

// The variable decides the operation, not the value added: the Integer wraps from INT32_MAX to
// INT32_MIN, the Float reads "0.25" as a number, the String joins the digits of 1234567890, and
// the Block stays as it was.
TEST(MachineTest, AddToWorksOnEachVariableType) {
    ScriptBuilder b;
    uint8_t pattern[256];
    for (int i = 0; i < 256; ++i) pattern[i] = uint8_t(i);
    Variable i = b.AddInteger(INT32_MAX), f = b.AddFloat(1.5f), s = b.AddString(std::string(250, 'x'));
    Variable k = b.AddBlock(pattern);
    Operand addI = b.Expr(op::AddTo, i.operand(), Int(1));
    Operand addF = b.Expr(op::AddTo, f.operand(), b.Str("0.25"));
    Operand addS = b.Expr(op::AddTo, s.operand(), Int(1234567890));
    Operand addK = b.Expr(op::AddTo, k.operand(), Int(1));
    MachineHarness h(b);

    EXPECT_EQ(h.machine.Evaluate(addI.value).integer, INT32_MIN);
    EXPECT_EQ(h.machine.Evaluate(addF.value).real, 1.75f);
    Value v = h.machine.Evaluate(addS.value);
    // 250 bytes are in use, so only the first 5 of the 10 digits fit. The second evaluation starts
    // at 255 bytes and changes nothing.
    EXPECT_EQ(std::string(v.text), std::string(250, 'x') + "12345");
    v = h.machine.Evaluate(addS.value);  // full: nothing more fits
    EXPECT_EQ(std::strlen(v.text), 255u);
    v = h.machine.Evaluate(addK.value);
    ASSERT_EQ(v.type, kBlock);
    EXPECT_EQ(std::memcmp(v.bytes, pattern, 256), 0);
}

TEST(MachineTest, StringVariableKeepsTheFirst255Bytes) {
    ScriptBuilder b;
    Variable s = b.AddString();
    // Reading this variable has to stop after 255 bytes by itself, since no zero byte marks the
    // end of its text.
    Variable full = b.AddString(std::string(256, 'r'));  // no terminator in its 256 bytes
    Operand set = b.Expr(op::Assign, s.operand(), b.Str(std::string(300, 'q')));
    MachineHarness h(b);
    Value v = h.machine.Evaluate(set.value);
    EXPECT_EQ(std::string(v.text), std::string(255, 'q'));
    EXPECT_EQ(std::string(h.machine.EvaluateOperand(operand::Variable, full.offset).text), std::string(255, 'r'));
    // The constant itself is cut at its 256-byte record; its String keeps 255.
    EXPECT_EQ(std::strlen(h.machine.EvaluateOperand(operand::String, 0).text), 255u);
}

TEST(MachineTest, TwoOperandsNamingOneVariableSeeOneValue) {
    ScriptBuilder b;
    Variable n = b.AddInteger(5);
    // Both sides name the same entry, so the right side must be read before the sum is stored: 5 +
    // 5 = 10.
    Operand doubled = b.Expr(op::AddTo, n.operand(), n.operand());
    MachineHarness h(b);
    EXPECT_EQ(h.machine.Evaluate(doubled.value).integer, 10);
    // The image itself changed.
    EXPECT_EQ(int32_t(h.image->VariableWordsData()[n.offset + 3]), 10);
}

// ----------------------------------------------------------- index operators

TEST(MachineTest, IndexOperatorsStepByEntryLength) {
    // An index operator gives the word offset of an entry and not the value in it. An Integer
    // entry takes 4 words, 3 of header and 1 of data, so element 2 lies 8 words on. A String entry
    // takes 3 + 64 = 67 words, which puts element 2 at 134. An index given as the text "2" is read
    // as a number.
    ScriptBuilder b;
    Variable ints = b.AddArray(variable::Integer, 3);
    Variable texts = b.AddArray(variable::String, 3);
    Operand intElement = b.Expr(op::Element, ints.operand(), Int(2));
    Operand textElement = b.Expr(op::TextElement, texts.operand(), Int(2));
    Operand shortByText = b.Expr(op::TextElement, ints.operand(), b.Str("2"));
    Operand third = b.Element(texts, Int(2));
    Operand setThird = b.Expr(op::Assign, third, b.Str("third"));
    MachineHarness h(b);
    EXPECT_EQ(h.machine.Evaluate(intElement.value).integer, ints.offset + 8);
    EXPECT_EQ(h.machine.Evaluate(textElement.value).integer, texts.offset + 134);
    EXPECT_EQ(h.machine.Evaluate(shortByText.value).integer, ints.offset + 8);
    EXPECT_STREQ(h.machine.Evaluate(setThird.value).text, "third");
    EXPECT_STREQ(h.machine.EvaluateOperand(operand::Variable, texts.ElementOffset(2)).text, "third");
    // The neighbouring element must still be empty, which shows that the assignment did not start
    // one entry too early.
    EXPECT_STREQ(h.machine.EvaluateOperand(operand::Variable, texts.ElementOffset(1)).text, "");
}

// A computed variable on the left is located by evaluating its record again:
// twice for a plain operator, three times for an assignment (the result is the
// operand evaluated once more).
TEST(MachineTest, ComputedVariableRecordIsEvaluatedAgainToLocateIt) {
    ScriptBuilder b;
    Variable ints = b.AddArray(variable::Integer, 2);
    Operand index = b.MethodCall(0, 1);
    Operand element = b.Element(ints, index);
    Operand plus = b.Expr(op::Add, element, Int(1));
    Operand set = b.Expr(op::Assign, element, Int(9));
    MachineHarness h(b);
    // The call returns 1 as the index, so both expressions work on the second element, and the
    // number of host calls shows how often the record was evaluated.
    h.host.onCall = [](int32_t, Value* r) { *r = Value::Integer(1); };
    EXPECT_EQ(h.machine.Evaluate(plus.value).integer, 1);
    EXPECT_EQ(h.host.calls.size(), 2u);
    EXPECT_EQ(h.machine.Evaluate(set.value).integer, 9);
    // The 2 calls of the plain operator plus 3 for the assignment. A change that caches the
    // location would change this count, and with it what a script sees when its index comes from a
    // call with side effects.
    EXPECT_EQ(h.host.calls.size(), 5u);
    EXPECT_EQ(h.machine.EvaluateOperand(operand::Variable, ints.ElementOffset(1)).integer, 9);
}

// ------------------------------------------------------------------ operands

TEST(MachineTest, OperandKinds) {
    MessageLog log;
    ScriptBuilder b;
    int32_t slot = b.AddObjectSlot();
    Operand array = b.ObjectArray(slot, 1);
    // Read back below as string 0, so it has to be the first string constant added to the script.
    b.AddStringConstant("constant");
    Variable f = b.AddFloat(0.5f);
    Operand call = b.MethodCall(slot, 3);
    MachineHarness h(b);
    h.host.onCall = [](int32_t, Value* r) { *r = Value::String("from the call"); };

    EXPECT_EQ(h.machine.EvaluateOperand(operand::Integer, -4).integer, -4);
    EXPECT_EQ(h.machine.EvaluateOperand(operand::Float, std::bit_cast<int32_t>(0.75f)).real, 0.75f);
    EXPECT_STREQ(h.machine.EvaluateOperand(operand::String, 0).text, "constant");
    EXPECT_EQ(h.machine.EvaluateOperand(operand::Zero, 77).integer, 0);
    EXPECT_EQ(h.machine.EvaluateOperand(operand::Variable, f.offset).real, 0.5f);
    EXPECT_STREQ(h.machine.EvaluateOperand(call.kind, call.value).text, "from the call");
    EXPECT_EQ(h.host.calls, std::vector<int32_t>{call.value});
    // Operand kinds outside the known range read as Integer 0 and show no message, unlike an
    // unknown operator.
    EXPECT_EQ(h.machine.EvaluateOperand(10, 1).integer, 0);
    EXPECT_EQ(h.machine.EvaluateOperand(-1, 1).integer, 0);
    // Checked before the object operands are read, so that the two messages expected at the end
    // can only come from them.
    EXPECT_TRUE(log.Lines().empty());

    Value object = h.machine.EvaluateOperand(operand::Object, slot);
    Value objects = h.machine.EvaluateOperand(array.kind, array.value);
    EXPECT_EQ(object.type, kInteger);
    EXPECT_EQ(object.integer, 0);
    EXPECT_EQ(objects.integer, 0);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{kObjectReferenced, kObjectReferenced}));
}

// No onCall is set, so the host leaves the result as it was handed over. The machine must clear it
// before the call, or a call without a result would return leftovers.
TEST(MachineTest, CallSequenceResultStartsAllZero) {
    ScriptBuilder b;
    Operand call = b.Create(0, 1, 2, 3);
    MachineHarness h(b);
    Value v = h.machine.EvaluateOperand(call.kind, call.value);  // the host writes nothing
    Value zero = Value::Zero();
    EXPECT_EQ(std::memcmp(&v, &zero, sizeof v), 0);
}

TEST(MachineTest, VariableOfUnknownTypeReadsAsZero) {
    ScriptBuilder b;
    Variable odd = b.AddInteger(42);
    // Overwrites the type word of the entry with a number that is no variable type. Reads then
    // give 0, and an assignment must leave the stored 42 alone, because there is no type to
    // convert to.
    b.SetVariableWord(odd.offset + 1, 999);
    Operand set = b.Expr(op::Assign, odd.operand(), Int(5));
    MachineHarness h(b);
    EXPECT_EQ(h.machine.EvaluateOperand(operand::Variable, odd.offset).integer, 0);
    EXPECT_EQ(h.machine.Evaluate(set.value).integer, 0);
    EXPECT_EQ(h.image->VariableWordsData()[odd.offset + 3], 42u);  // unchanged
}

// --------------------------------------------------------------- statements

TEST(MachineTest, SendHandsEachStringOnOnceRightAfterItsStatement) {
    ScriptBuilder b;
    b.Send(b.Str("a"));
    b.FramePeriod(Int(40));
    b.Send(Int(5));  // not a String: stays in the register
    b.FramePeriod(b.Str("33"));
    b.Send(b.Str("b"));
    b.Wait(Int(1));
    b.Send(b.Str("c"));
    b.End();
    MachineHarness h(b);
    // Wait 1 ends the slice of the first frame and the countdown at its end brings the count back
    // to 0, so "c" and the end record run in the second frame.
    EXPECT_EQ(h.Run(), 2);
    EXPECT_TRUE(h.state.quit);
    // Because host calls and sent texts share one log, this also checks that "a" is handed on
    // before the period changes to 40.
    EXPECT_EQ(h.host.events,
              (std::vector<std::string>{"sent a", "period 40", "period 33", "sent b", "sent c"}));
}

TEST(MachineTest, IntegerSentStaysInTheRegister) {
    ScriptBuilder b;
    b.Send(Int(5));
    b.Stop();
    MachineHarness h(b);
    h.Run(3);
    EXPECT_EQ(h.state.result.type, kInteger);
    EXPECT_EQ(h.state.result.integer, 5);
    EXPECT_TRUE(h.sent.empty());
}

TEST(MachineTest, FirstRecordEndEndsTheRunInTheFirstFrame) {
    ScriptBuilder b;
    b.End();
    b.Send(b.Str("never"));
    MachineHarness h(b);
    // The frame that meets the end record is counted, so even a script that ends at once reports
    // one frame.
    EXPECT_EQ(h.Run(), 1);
    EXPECT_TRUE(h.state.quit);
    EXPECT_TRUE(h.sent.empty());
}

TEST(MachineTest, WaitCounts) {
    struct Case {
        Operand frames;
        // A wait lasts at least one frame, which is why 0 and -5 both give 1. A Float is cut, so
        // 2.9 gives 2.
        int32_t count;
    } cases[] = {{Int(0), 1}, {Int(-5), 1}, {Int(3), 3}, {Flt(2.9f), 2}};
    for (const Case& c : cases) {
        ScriptBuilder b;
        b.Wait(c.frames);
        MachineHarness h(b);
        h.machine.Step();
        EXPECT_EQ(h.state.waitCount, c.count);
    }
    // A wait of three frames: the statement behind it runs in the fourth frame.
    ScriptBuilder b;
    b.Wait(Int(3));
    b.Send(b.Str("after"));
    b.Stop();
    MachineHarness h(b);
    // The first frame runs the wait and counts 3 down to 2, the next two bring it to 0, and only
    // the fourth finds the count at 0 and runs the send.
    EXPECT_EQ(h.Run(3), 3);
    EXPECT_TRUE(h.sent.empty());
    h.Run(1);
    EXPECT_EQ(h.sent, std::vector<std::string>{"after"});
}

TEST(MachineTest, StopKeepsTheMachineIdle) {
    ScriptBuilder b;
    b.Stop();
    b.Send(b.Str("late"));
    MachineHarness h(b);
    EXPECT_EQ(h.Run(5), 5);
    // The main loop runs statements only at a count of 0 and counts down only above 0, so -1 holds
    // the script until something else resets it, as a jump from the host does.
    EXPECT_EQ(h.state.waitCount, -1);
    EXPECT_FALSE(h.state.quit);
    EXPECT_TRUE(h.sent.empty());
}

// Delete passes on the kind and value of its operand without evaluating it, since the host needs
// to know which object is meant. The other host statements pass an evaluated operand, as a whole
// number for the period (41.7 becomes 41) and as text for the state files.
TEST(MachineTest, HostStatementsReceiveTheirOperands) {
    ScriptBuilder b;
    int32_t slot = b.AddObjectSlot();
    b.Delete(ScriptBuilder::Object(slot));
    b.Delete(b.ObjectArray(slot, 2));
    b.FramePeriod(Flt(41.7f));
    const int16_t stateOps[] = {op::SaveVariables, op::LoadVariables, op::SaveState, op::LoadFlaggedVariables,
                                op::LoadVariableBlock, op::LoadObjectStates};
    for (int16_t o : stateOps) b.Statement(o, b.Str("save" + std::to_string(o) + ".dat"));
    b.Statement(op::SaveState, Int(7));
    b.End();
    MachineHarness h(b);
    h.Run();
    ASSERT_EQ(h.host.deletes.size(), 2u);
    EXPECT_EQ(h.host.deletes[0], (std::pair<int32_t, int32_t>{operand::Object, slot}));
    EXPECT_EQ(h.host.deletes[1].first, operand::ObjectArray);
    // For an object array the value is the index of its record, and the slot stands in the first
    // operand of that record.
    EXPECT_EQ(h.image->Code(h.host.deletes[1].second).aValue, slot);
    EXPECT_EQ(h.host.periods, std::vector<int32_t>{41});
    ASSERT_EQ(h.host.stateStatements.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(h.host.stateStatements[i].first, stateOps[i]);
        EXPECT_EQ(h.host.stateStatements[i].second, "save" + std::to_string(stateOps[i]) + ".dat");
    }
    EXPECT_EQ(h.host.stateStatements[6].second, "7");
}

TEST(MachineTest, MarkerZeroRecordsAreSkippedButEvaluatedThroughOperands) {
    ScriptBuilder b;
    // This record lies first in the code, yet "first" is sent before it: the statement walk passes
    // over it, and it acts only when Do reaches it as an operand.
    Operand hidden = b.Expr(op::Send, b.Str("hidden"));  // a statement record with marker 0
    b.Send(b.Str("first"));
    b.Do(hidden);
    b.End();
    MachineHarness h(b);
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"first", "hidden"}));
}

// -------------------------------------------------------------- conditions

// Each case: the conditions of if / elseif ... (the last may be an else) and
// which branch must run.
struct BranchCase {
    std::vector<int> conditions;  // -1 marks an else
    std::string expected;
};

TEST(MachineTest, IfElseIfElseChoosesOneBranch) {
    // The first true condition wins: {0, 1, 1, else} runs branch 1 although the next condition is
    // true as well. With no true condition and no else, nothing runs.
    const BranchCase cases[] = {
        {{1}, "0"},           {{0}, ""},           {{0, -1}, "1"},       {{1, -1}, "0"},
        {{0, 1, -1}, "1"},    {{0, 0, -1}, "2"},   {{0, 1, 1, -1}, "1"}, {{1, 1, -1}, "0"},
        {{0, 0, 1}, "2"},     {{0, 0, 0}, ""},
    };
    for (const BranchCase& c : cases) {
        ScriptBuilder b;
        for (std::size_t i = 0; i < c.conditions.size(); ++i) {
            int cond = c.conditions[i];
            if (i == 0) b.If(Int(cond));
            else if (cond < 0) b.Else();
            else b.ElseIf(Int(cond));
            // Each branch sends its own index, so two branches running would show as an extra
            // text. The "after" behind the end-if shows that the run goes on there whichever
            // branch was chosen.
            b.Send(b.Str(std::to_string(i)));
        }
        b.EndIf();
        b.Send(b.Str("after"));
        b.End();
        MachineHarness h(b);
        h.Run();
        std::vector<std::string> expected;
        if (!c.expected.empty()) expected.push_back(c.expected);
        expected.push_back("after");
        EXPECT_EQ(h.sent, expected) << ::testing::PrintToString(c.conditions);
    }
}

TEST(MachineTest, NestedBlocksInsideASkippedBranchAreSkippedWhole) {
    ScriptBuilder b;
    b.If(Int(0));
    // This nested condition is true on purpose: if the search for the outer branch stopped inside
    // the skipped block, "inner" would be sent. The nested else and end-if must not be taken for
    // those of the outer if either.
    b.If(Int(1));
    b.Send(b.Str("inner"));
    b.Else();
    b.Send(b.Str("inner else"));
    b.EndIf();
    b.ElseIf(Int(0));
    b.Send(b.Str("elseif"));
    b.Else();
    b.If(Int(0));
    b.Send(b.Str("no"));
    b.ElseIf(Int(1));
    b.Send(b.Str("nested elseif"));
    b.EndIf();
    b.EndIf();
    b.Send(b.Str("after"));
    b.End();
    MachineHarness h(b);
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"nested elseif", "after"}));
}

// Elseif conditions are evaluated only while a false if searches its branch.
TEST(MachineTest, ElseIfConditionsRunOnlyWhileSearching) {
    ScriptBuilder b;
    Operand first = b.MethodCall(0, 1), second = b.MethodCall(0, 2);
    b.If(Int(0));
    b.ElseIf(first);
    b.ElseIf(second);
    b.EndIf();
    // This if is true, so the elseif behind it must not call the host. That leaves exactly two
    // calls, both from the first block.
    b.If(Int(1));
    b.ElseIf(first);
    b.EndIf();
    b.End();
    MachineHarness h(b);
    h.host.onCall = [](int32_t, Value* r) { *r = Value::Integer(0); };
    h.Run();
    EXPECT_EQ(h.host.calls, (std::vector<int32_t>{first.value, second.value}));
}

// A condition tests raw bits and not the number: -0.0 is true because its sign bit is set,
// although Not of -0.0 gives 1. The text "0" is true because it is not empty.
TEST(MachineTest, TruthOfValues) {
    struct Case {
        const char* name;
        Arg condition;
        bool taken;
    } cases[] = {{"minus zero", F(-0.0f), true},  {"zero float", F(0.0f), false}, {"zero", I(0), false},
                 {"negative", I(-1), true},       {"empty text", S(""), false},   {"text 0", S("0"), true},
                 {"block", B(), true}};
    for (const Case& c : cases) {
        ScriptBuilder b;
        b.If(Make(b, c.condition));
        b.Send(b.Str("taken"));
        b.EndIf();
        b.End();
        MachineHarness h(b);
        h.Run();
        EXPECT_EQ(h.sent.size(), c.taken ? 1u : 0u) << c.name;
    }
}

// The search for the next branch stops at the end record, so a missing end-if ends the run and
// does not carry the search past the end of the script.
TEST(MachineTest, FalseIfWithoutEndIfEndsTheRunAtTheEndRecord) {
    ScriptBuilder b;
    b.If(Int(0));
    b.Send(b.Str("never"));
    b.End();
    MachineHarness h(b);
    EXPECT_EQ(h.Run(), 1);
    EXPECT_TRUE(h.state.quit);
    EXPECT_TRUE(h.sent.empty());
}

// ------------------------------------------------------------------- loops

// while (i < 5) { i += 1; sum += i; }
TEST(MachineTest, WhileLoopBuiltFromLoopStatements) {
    ScriptBuilder b;
    Variable i = b.AddInteger(), sum = b.AddInteger();
    b.LoopStart();
    b.If(b.Expr(op::Less, i.operand(), Int(5)));
    b.AddTo(i.operand(), Int(1));
    b.AddTo(sum.operand(), i.operand());
    // Goes back to the start of the loop. Once i reaches 5, the false if skips this statement and
    // lands on the end-if, and the loop end then clears the entry from the stack.
    b.LoopAgain();
    b.EndIf();
    b.LoopEnd();
    b.Send(b.Expr(op::Add, b.Str(""), sum.operand()));
    b.End();
    MachineHarness h(b);
    // All five rounds, 1 + 2 + 3 + 4 + 5 = 15, run in one frame, because nothing in this loop
    // waits.
    EXPECT_EQ(h.Run(), 1);
    EXPECT_EQ(h.sent, std::vector<std::string>{"15"});
    EXPECT_EQ(h.machine.LoopStack()[0], Machine::kEmptyMarker);
}

TEST(MachineTest, LoopTestWaitsAFrameWhileItsWordIsOne) {
    ScriptBuilder b;
    Variable n = b.AddInteger(1);
    b.LoopTest(n.operand());
    b.Send(b.Str("behind"));
    b.LoopTest(Flt(1.0f));  // bits are not 1: no wait
    b.LoopTest(b.Str("\x01"));  // first word 1
    b.End();
    MachineHarness h(b);
    h.machine.Step();
    EXPECT_EQ(h.state.waitCount, 1);
    // The position has already moved on, so the wait delays the next statement and does not repeat
    // the test.
    EXPECT_EQ(h.machine.Position(), 1);
    // Clears the count by hand in place of the main loop's countdown, since this test steps the
    // machine directly.
    h.state.waitCount = 0;
    h.machine.Step();
    h.machine.Step();
    EXPECT_EQ(h.state.waitCount, 0);
    h.machine.Step();
    EXPECT_EQ(h.state.waitCount, 1);
}

TEST(MachineTest, ReturnAndLoopAgainWithEmptyStacksEndTheRun) {
    for (int16_t statement : {op::Return, op::LoopAgain}) {
        ScriptBuilder b;
        b.Send(b.Str("before"));
        b.Statement(statement);
        b.Send(b.Str("after"));
        b.End();
        MachineHarness h(b);
        EXPECT_EQ(h.Run(), 1);
        EXPECT_TRUE(h.state.quit);
        EXPECT_EQ(h.sent, std::vector<std::string>{"before"});
    }
}

// ------------------------------------------------------------------ labels

TEST(MachineTest, GotoAndGosub) {
    ScriptBuilder b;
    // Jumps over the subroutine, which would otherwise run once before it is called.
    b.Goto("main");
    b.Label("sub");
    b.Send(b.Str("in sub"));
    b.Return();
    b.Label("main");
    b.Gosub("sub");
    b.Send(b.Str("back"));
    b.Gosub("sub");
    b.End();
    MachineHarness h(b);
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"in sub", "back", "in sub"}));
    EXPECT_TRUE(h.state.quit);
}

// 16 nested gosubs: the stack keeps the 15 most recent return positions, so
// 15 returns come back and the 16th finds the stack empty and ends the run.
TEST(MachineTest, SixteenNestedGosubsReturnThroughFifteenLevels) {
    ScriptBuilder b;
    // This call and those of levels 1 to 15 push 16 positions, so the oldest one, leading to "back
    // 0", drops off. Level 16 returns first, and the return of level 1 finds the stack empty, so
    // "back 0" is never sent.
    b.Gosub("L1");
    b.Send(b.Str("back 0"));
    b.Goto("finish");
    for (int level = 1; level <= 16; ++level) {
        b.Label("L" + std::to_string(level));
        if (level < 16) b.Gosub("L" + std::to_string(level + 1));
        b.Send(b.Str("back " + std::to_string(level)));
        b.Return();
    }
    b.Label("finish");
    b.End();
    MachineHarness h(b);
    h.Run();
    std::vector<std::string> expected;
    for (int level = 16; level >= 1; --level) expected.push_back("back " + std::to_string(level));
    EXPECT_EQ(h.sent, expected);
    EXPECT_TRUE(h.state.quit);
    for (int i = 0; i < Machine::kStackSize; ++i) EXPECT_EQ(h.machine.CallStack()[i], Machine::kEmptyMarker);
}

TEST(MachineTest, StacksKeepFifteenEntriesAndNeverWriteTheLast) {
    ScriptBuilder b;
    for (int i = 0; i < 20; ++i) b.LoopStart();
    b.End();
    MachineHarness h(b);
    for (int i = 0; i < 20; ++i) h.machine.Step();
    // The newest entry is at index 0. The loop starts stand at records 0 to 19, so 19 down to 5
    // remain and the five oldest are gone.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(h.machine.LoopStack()[i], 19 - i);
    EXPECT_EQ(h.machine.LoopStack()[15], Machine::kEmptyMarker);
}

// A missing label is not skipped: its text goes into a message and the run moves to the end
// record. The text is CP932 in the script and has to be converted before it is shown.
TEST(MachineTest, MissingLabelShowsItsTextAndEndsTheRun) {
    for (int16_t jump : {op::Goto, op::Gosub}) {
        MessageLog log;
        ScriptBuilder b;
        b.Send(b.Str("start"));
        b.Statement(jump, b.Str("\x83\x89\x83\x78\x83\x8b"));  // "ラベル" in CP932
        b.Send(b.Str("never"));
        b.Label("other");
        b.End();
        MachineHarness h(b);
        EXPECT_EQ(h.Run(), 1);
        EXPECT_TRUE(h.state.quit);
        EXPECT_EQ(h.sent, std::vector<std::string>{"start"});
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"[エラー報告] ラベル"});
        EXPECT_EQ(h.machine.Position(), h.image->CodeCount());  // rested on the end record, then moved on
        // A gosub pushes its own record index, 1 here, before the search, so the entry is there
        // even when the label is missing. A goto leaves the stack alone.
        EXPECT_EQ(h.machine.CallStack()[0], jump == op::Gosub ? 1 : Machine::kEmptyMarker);
    }
}

// Label searches stop at the first end record: a label behind it is missing.
TEST(MachineTest, LabelsBehindTheFirstEndRecordAreNotFound) {
    MessageLog log;
    ScriptBuilder b;
    b.Goto("behind");
    b.End();
    b.Label("behind");
    b.Send(b.Str("never"));
    b.End();
    MachineHarness h(b);
    EXPECT_EQ(h.Run(), 1);
    EXPECT_TRUE(h.sent.empty());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[エラー報告] behind"});
}

// A label matches by its operand's text; a number label is found by the text
// of the number, and the first matching label wins.
TEST(MachineTest, LabelsMatchByText) {
    ScriptBuilder b;
    b.Statement(op::Goto, b.Str("12"));
    b.Send(b.Str("skipped"));
    b.Statement(op::Label, Int(12));
    b.Send(b.Str("at twelve"));
    b.Statement(op::Goto, Operand{operand::String, b.AddStringConstant("x")});  // a second constant "x"
    b.Label("x");
    b.Send(b.Str("first x"));
    b.Label("x");
    b.End();
    MachineHarness h(b);
    h.Run();
    // The text "12" finds the label whose operand is the Integer 12. "first x" is sent only when
    // the earlier of the two labels x is chosen, and falling through the second one does nothing.
    EXPECT_EQ(h.sent, (std::vector<std::string>{"at twelve", "first x"}));
}

// Between statements the pushed position is where the next statement search
// would start, so a return continues behind that record.
TEST(MachineTest, HostJumpToLabelPushesAndRestartsAStoppedScript) {
    ScriptBuilder b;
    b.Stop();
    b.Send(b.Str("passed by the return"));
    b.Send(b.Str("resumed"));
    b.Goto("done");
    b.Label("go");
    b.Send(b.Str("jumped"));
    b.Return();
    b.Label("done");
    b.End();
    MachineHarness h(b);
    h.Run(2);
    EXPECT_EQ(h.state.waitCount, -1);
    EXPECT_EQ(h.machine.Position(), 1);
    // The stopped machine rests at record 1, so that is what gets pushed. The return continues
    // behind it, which is why "passed by the return" is not sent and "resumed" is.
    h.machine.JumpToLabel("go");
    EXPECT_EQ(h.state.waitCount, 0);
    EXPECT_EQ(h.machine.CallStack()[0], 1);
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"jumped", "resumed"}));
}

TEST(MachineTest, HostJumpToAMissingLabelEndsTheRun) {
    MessageLog log;
    ScriptBuilder b;
    b.Stop();
    b.Label("12");
    b.End();
    MachineHarness h(b);
    h.Run(1);
    h.machine.JumpToLabel("nowhere");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[エラー報告] nowhere"});
    // The count is cleared although the label was not found. If it stayed at -1, the machine would
    // never reach the end record and the script would hang after the message.
    EXPECT_EQ(h.state.waitCount, 0);
    h.Run();
    EXPECT_TRUE(h.state.quit);
}

// A plug-in that jumps from inside a statement: the statement finishes from
// the label, and a return comes back behind the statement.
TEST(MachineTest, JumpFromInsideAStatement) {
    ScriptBuilder b;
    Operand call = b.MethodCall(0, 1);
    b.Do(call);
    b.Send(b.Str("behind the call"));
    b.Goto("done");
    b.Label("handler");
    b.Send(b.Str("handler"));
    b.Return();
    b.Label("done");
    b.End();
    MachineHarness h(b);
    // The host jumps while the evaluate statement is still running. The machine must not overwrite
    // the new position when that statement finishes.
    h.host.onCall = [&](int32_t, Value*) { h.machine.JumpToLabel("handler"); };
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"handler", "behind the call"}));
}

// Labels whose operands act when evaluated (here a call) leave the search to
// the walk: labels before the target are evaluated in order, later ones not,
// and a label with the jump's own operand matches without being evaluated.
TEST(MachineTest, LabelsWithActiveOperandsAreSearchedInOrder) {
    MessageLog log;
    ScriptBuilder b;
    Operand first = b.MethodCall(0, 1), second = b.MethodCall(0, 2), third = b.MethodCall(0, 3);
    int32_t slot = b.AddObjectSlot();
    b.Goto("target");
    b.Statement(op::Label, first);
    b.Statement(op::Label, second);
    b.Label("target");
    b.Send(b.Str("found"));
    b.Statement(op::Goto, ScriptBuilder::Object(slot));  // shows the object message once
    b.Statement(op::Label, third);
    b.Statement(op::Label, ScriptBuilder::Object(slot));
    b.Send(b.Str("object label"));
    b.End();
    MachineHarness h(b);
    // The returned texts, "call" with a number, match no label sought here, so both searches have
    // to pass these labels.
    h.host.onCall = [](int32_t first, Value* r) { *r = Value::String(("call" + std::to_string(first)).c_str()); };
    h.Run();
    EXPECT_EQ(h.sent, (std::vector<std::string>{"found", "object label"}));
    // The first goto evaluates two labels and stops at "target". The second starts again at the
    // top, evaluates both once more and then the third, and matches the object label by its
    // operand.
    EXPECT_EQ(h.host.calls, (std::vector<int32_t>{first.value, second.value, first.value, second.value,
                                                  third.value}));
    // The single message comes from evaluating the operand of the goto for its text. Evaluating
    // the object label as well would show a second one.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{kObjectReferenced});
}

// The end-run statement turns the current record into an end record, so the
// run ends after the statement that ran it, also when it is reached through
// an operand.
TEST(MachineTest, EndRunMakesTheCurrentRecordAnEndRecord) {
    {
        ScriptBuilder b;
        b.Send(b.Str("one"));
        int32_t endRun = b.EndRun();
        b.Send(b.Str("two"));
        b.End();
        MachineHarness h(b);
        EXPECT_EQ(h.Run(), 1);
        EXPECT_EQ(h.sent, std::vector<std::string>{"one"});
        // The loaded image itself is changed, so coming back to this record later would end the
        // run there too.
        EXPECT_EQ(h.image->Code(endRun).opcode, op::End);
    }
    ScriptBuilder b;
    Operand endRun = b.Expr(op::EndRun);
    b.Send(b.Str("one"));
    int32_t outer = b.Do(endRun);
    b.Send(b.Str("never"));
    b.End();
    MachineHarness h(b);
    EXPECT_EQ(h.Run(), 1);
    EXPECT_EQ(h.sent, std::vector<std::string>{"one"});
    // Reached through an operand, the statement changes the record of the running Do and leaves
    // its own as it was.
    EXPECT_EQ(h.image->Code(outer).opcode, op::End);
    EXPECT_EQ(h.image->Code(endRun.value).opcode, op::EndRun);
}

TEST(MachineTest, SetPositionContinuesFromThereAndIgnoresOtherValues) {
    ScriptBuilder b;
    b.Send(b.Str("zero"));
    b.Send(b.Str("one"));
    b.Send(b.Str("two"));
    b.End();
    MachineHarness h(b);
    h.machine.SetPosition(2);
    h.machine.SetPosition(-1);
    // The script has 4 records, so 4 lies just behind the last and is ignored like -1. The
    // position set to 2 stays in force.
    h.machine.SetPosition(4);
    h.Run();
    EXPECT_EQ(h.sent, std::vector<std::string>{"two"});
}

// The label index must answer exactly what the walk answers. A label with a
// call as its operand forces the walk; placed last it is reached only when no
// other label matches, so both forms of one script must agree, for goto
// statements (operand, then text) and for the host's jump (text only).
TEST(MachineTest, LabelIndexAgreesWithTheWalk) {
    // A fixed seed makes each round build the same labels on every run, so a failing round number
    // can be reproduced.
    uint32_t seed = 12345;
    auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    const std::string names[] = {"a", "b", "1", "2", "1.500000", "0"};
    // Gives the number whose text equals the name, where there is one. For "a", "b" and "2" it
    // gives the Integer 2, so some gotos look for the same label in different ways.
    auto numberOperand = [](const std::string& name) {
        return name == "1.500000" ? Flt(1.5f) : name == "1" ? Int(1) : name == "0" ? Int(0) : Int(2);
    };
    MessageLog log;
    for (int round = 0; round < 40; ++round) {
        std::vector<std::pair<int, int>> labels;  // (operand form, name) per label
        int count = 6 + int(next(10));
        for (int i = 0; i < count; ++i) labels.push_back({int(next(4)), int(next(6))});
        std::vector<int32_t> positions[2];
        // Form 0 can answer from the index. Form 1 differs only in the extra label with a call,
        // which forces the walk.
        for (int form = 0; form < 2; ++form) {
            ScriptBuilder b;
            b.Stop();
            std::vector<int32_t> gotos;
            for (const std::string& name : names) {
                // Each name is sought through the shared string constant, through a separate
                // constant with the same text and through a number, so matches by operand and
                // matches by text are both compared. As plain expressions these records do not run
                // as statements and are evaluated one by one below.
                gotos.push_back(b.Expr(op::Goto, b.Str(name)).value);
                gotos.push_back(b.Expr(op::Goto, Operand{operand::String, b.AddStringConstant(name)}).value);
                gotos.push_back(b.Expr(op::Goto, numberOperand(name)).value);
            }
            gotos.push_back(b.Expr(op::Goto, Operand{operand::Zero, 3}).value);
            const int32_t firstLabel = b.CodeCount();
            for (auto [kind, name] : labels) {
                const std::string& text = names[name];
                switch (kind) {
                    case 0: b.Label(text); break;
                    case 1: b.Statement(op::Label, Operand{operand::String, b.AddStringConstant(text)}); break;
                    case 2: b.Statement(op::Label, numberOperand(text)); break;
                    // Zero operands read as 0 whatever value they hold, so these labels differ in
                    // their stored operand but share one text.
                    default: b.Statement(op::Label, Operand{operand::Zero, name}); break;
                }
            }
            if (form == 1) b.Statement(op::Label, b.MethodCall(0, 1));
            b.End();
            MachineHarness h(b);
            h.host.onCall = [](int32_t, Value* r) { *r = Value::String("never matches"); };
            // The rest after a missing label is the end record, which the
            // extra label moves by one; report it as -1 in both forms.
            const int32_t end = firstLabel + count + form;
            auto where = [&] { return h.machine.Position() == end ? -1 : h.machine.Position(); };
            for (int32_t g : gotos) {
                // Evaluating the goto moves the position without running what follows, so the
                // position read next is the place the search found.
                h.machine.Evaluate(g);
                positions[form].push_back(where());
            }
            for (const std::string& name : names) {
                h.machine.JumpToLabel(name.c_str());
                positions[form].push_back(where());
            }
        }
        EXPECT_EQ(positions[0], positions[1]) << "round " << round;
    }
}

TEST(MachineTest, GotoWithAComputedTextUsesTheIndex) {
    ScriptBuilder b;
    Variable where = b.AddString("b");
    // The text "label b" exists only at run time, so no label can have the same operand and the
    // match has to be made by text.
    b.Statement(op::Goto, b.Expr(op::Add, b.Str("label "), where.operand()));
    b.Label("label a");
    b.Send(b.Str("a"));
    b.Label("label b");
    b.Send(b.Str("b"));
    b.End();
    MachineHarness h(b);
    h.Run();
    EXPECT_EQ(h.sent, std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace rv::player
