// The virtual machine through whole runs of the player's export 3: what a
// script sends reaches the callback, messages end up in the message log, and
// the run ends where the machine says.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/player/probe_game.h"

namespace rv {
namespace {

using script::Int;
using script::Operand;
using script::ScriptBuilder;
namespace op = player::op;

// A file laid out word by word from the format alone, without the builder:
// header, one string variable, two string constants, code records.
std::string HandAssembled() {
    std::string file;
    auto word = [&](uint32_t w) { file.append(reinterpret_cast<const char*>(&w), 4); };
    auto record = [&](int16_t marker, int16_t opcode, int32_t ak, int32_t av, int32_t bk, int32_t bv) {
        file.append(reinterpret_cast<const char*>(&marker), 2);
        file.append(reinterpret_cast<const char*>(&opcode), 2);
        for (int32_t w : {ak, av, bk, bv, 0}) word(uint32_t(w));
    };
    auto text256 = [&](const char* s) {
        std::string t(256, '\0');
        std::memcpy(t.data(), s, std::strlen(s));
        file += t;
    };
    // Header: no objects; the variable area is words 0-66, string constants
    // start at word 67, calls and code at word 195.
    for (uint32_t w : {0u, 67u, 0u, 0u, 67u, 195u, 195u}) word(w);
    word(0), word(102), word(0), text256("");      // string variable at offset 0
    text256("1");                                 // constant 0
    text256("2");                                 // constant 1
    record(1, 9, 4, 1, 0, 0);                     // 0: evaluate record 1
    record(0, 150, 7, 0, 4, 2);                   // 1: var = record 2
    record(0, 120, 2, 0, 0, 2);                   // 2: "1" + 2
    record(1, 34, 7, 0, 0, 0);                    // 3: send var        -> "12"
    record(1, 9, 4, 5, 0, 0);                     // 4: evaluate record 5
    record(0, 150, 7, 0, 4, 6);                   // 5: var = record 6
    record(0, 120, 0, 1, 2, 1);                   // 6: 1 + "2"
    record(1, 34, 7, 0, 0, 0);                    // 7: send var        -> "3"
    record(1, 21, 2, 0, 0, 0);                    // 8: goto "1"        -> message, end
    record(1, 12, 0, 0, 0, 0);                    // 9: end
    return file;
}

TEST(ScriptRunTest, HandAssembledScriptRunsThroughTheCallbackEntry) {
    test::ProbeGame game;
    game.Write("Sorce.rvs", HandAssembled());
    test::RunResult r = game.Run();
    EXPECT_EQ(r.sent, (std::vector<std::string>{"12", "3"})) << r.errors;
    EXPECT_EQ(r.messages, (std::vector<std::string>{"[エラー報告] 1"}));
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ScriptRunTest, DamagedScriptsEndTheRunCleanly) {
    const std::string good = HandAssembled();
    std::string pastEnd = good;
    pastEnd[27] = '\x7F';  // the code offset points far past the body
    std::string hostile = good;
    for (std::size_t at = 28 + 67 * 4 + 512; at + 4 <= hostile.size(); at += 4) hostile[at + 1] = '\x7F';
    struct Case {
        std::string file;
        bool refused;
    } cases[] = {{good.substr(0, 27), true}, {pastEnd, true}, {good.substr(0, 28), true},
                 {good.substr(0, good.size() - 30), false}, {hostile, false}};
    test::ProbeGame game;
    for (const Case& c : cases) {
        game.Write("Sorce.rvs", c.file);
        test::RunResult r = game.Run();
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        bool damagedMessage = !r.messages.empty() && r.messages[0] == "[エラー報告] スクリプトファイルが壊れています";
        EXPECT_EQ(damagedMessage, c.refused) << c.file.size();
    }
}

TEST(ScriptRunTest, ArithmeticAndTextRulesReachTheCallback) {
    ScriptBuilder s;
    script::Variable out = s.AddString();
    struct Case {
        int16_t opcode;
        Operand a, b;
    } cases[] = {
        {op::Divide, Int(7), Int(2)},      {op::Divide, Int(-7), Int(2)},    {op::Remainder, Int(-7), Int(2)},
        {op::Divide, script::Flt(7.0f), Int(2)}, {op::Divide, Int(1), Int(0)}, {op::Less, s.Str("B"), s.Str("a")},
        {op::Add, s.Str("abc"), Int(5)},   {op::Equal, Int(5), s.Str("abc")},
    };
    for (const Case& c : cases) {
        s.Set(ScriptBuilder::Var(out), s.Expr(c.opcode, c.a, c.b));
        s.Send(ScriptBuilder::Var(out));
    }
    s.If(script::Flt(-0.0f));
    s.Send(s.Str("-0.0 is true"));
    s.EndIf();
    test::ProbeGame game;
    test::RunResult r = game.Play(s);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"3", "-3", "-1", "3.500000", "0", "1", "abc5", "0", "-0.0 is true"}))
        << r.errors;
}

TEST(ScriptRunTest, SixteenNestedGosubsReturnThroughTheFifteenNewest) {
    ScriptBuilder s;
    script::Variable depth = s.AddInteger(), out = s.AddString();
    s.Gosub("down");
    s.Send(s.Str("back at the top"));  // the oldest return was lost
    s.Goto("finish");
    s.Label("down");
    s.AddTo(ScriptBuilder::Var(depth), Int(1));
    s.If(s.Expr(op::Less, ScriptBuilder::Var(depth), Int(16)));
    s.Gosub("down");
    s.EndIf();
    s.Set(ScriptBuilder::Var(out), ScriptBuilder::Var(depth));
    s.Send(ScriptBuilder::Var(out));
    s.AddTo(ScriptBuilder::Var(depth), Int(-1));
    s.Return();
    s.Label("finish");
    s.Send(s.Str("finished"));
    test::ProbeGame game;
    test::RunResult r = game.Play(s);
    // 16 returns pass through the body; the 16th finds the stack empty and
    // ends the run.
    ASSERT_EQ(r.sent.size(), 16u) << r.errors;
    EXPECT_EQ(r.sent.front(), "16");
    EXPECT_EQ(r.sent.back(), "1");
}

}  // namespace
}  // namespace rv
