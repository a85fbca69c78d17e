// Brontal --dump: every record of a compiled script, and of one laid out by
// the script builder, listed in a form that reads back to the source.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "player/opcodes.h"
#include "tests/tools/compiled_game.h"
#include "tools/script_builder/script_builder.h"

namespace rv::test {
namespace {

namespace op = player::op;
using script::Flt;
using script::Int;
using script::ScriptBuilder;

// getline drops the newline and yields no extra entry after a final one, so the result holds
// exactly the printed lines, with blank lines kept as empty strings.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of one section: those after its heading, up to the next heading.
std::vector<std::string> Section(const std::string& dump, const std::string& heading) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : Lines(dump)) {
        // A heading is a non-empty line that starts in column 0. Indented lines are content, and
        // so is a blank line, which would count in the size checks below.
        if (!line.empty() && line[0] != ' ') {
            // rfind with position 0 tests only for a prefix, so a heading may go on after the
            // searched word.
            inside = line.rfind(heading, 0) == 0;
            continue;
        }
        if (inside) out.push_back(line);
    }
    return out;
}

bool HasLineEndingWith(const std::vector<std::string>& lines, const std::string& tail) {
    // The size test comes first: for a line shorter than the tail the unsigned difference would
    // wrap and compare would throw.
    for (const std::string& l : lines)
        if (l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0) return true;
    return false;
}

TEST(DumpTest, CompiledScriptReadsBackToItsSource) {
    CompiledGame game;
    RunResult compiled = game.Compile(
        "int score;\nstring names[2] = {\"太郎\", \"花子\"};\nDataList list;\n"
        "create list(5);\nscore += list.Push(3) * 2;\n"
        "if (score > 10) { send \"high\"; } else { send names[score % 2]; }\n"
        "waitwhile (list.Size() < 1);\ngosub sub;\nend;\nsub:\n  return;\n");
    ASSERT_EQ(compiled.exitCode, 0);
    RunResult r = RunTool(game, "Brontal", {"--dump"}, 0);
    EXPECT_TRUE(HasLineEndingWith(Section(r.output, "objects"), "plug-in 2 class 101  DataList")) << r.output;
    std::vector<std::string> variables = Section(r.output, "variables");
    EXPECT_TRUE(HasLineEndingWith(variables, "string \"花子\"")) << r.output;
    std::vector<std::string> code = Section(r.output, "code");
    // Variables print by word position: score is one int of four words at 0, so names starts at v4
    // and names[score % 2] reads v4[(v0 % 2)]. waitwhile appears as the looptest it compiles to.
    // The leading bar in each tail pins the match to the start of the source column, so a fragment
    // of a longer statement cannot pass.
    for (const char* source : {"| create slot0(5)", "| v0 += (slot0.Push(3) * 2)", "| if (v0 > 10) {",
                               "| send \"high\"", "| } else {", "| send v4[(v0 % 2)]", "| looptest (slot0.Size() < 1)",
                               "| gosub \"sub\"", "| \"sub\":", "| return", "| (end of the code)"})
        EXPECT_TRUE(HasLineEndingWith(code, source)) << source << "\n" << r.output;
}

TEST(DumpTest, ListsEveryRecordOfABuilderScript) {
    ScriptBuilder b;
    // Slots are four words apart: the single object is slot0 and the array starts at slot4.
    const int32_t single = b.AddObjectSlot(), array = b.AddObjectArray(3);
    // An int or float takes 4 words and a string 67, so n, f, s and raw land at v0, v4, v8 and v75
    // (8 + 67), the names expected below.
    script::Variable n = b.AddInteger(3, 1), f = b.AddFloat(0.25f), s = b.AddString("a\nb"), raw = b.AddBlock();
    b.Do(b.Create(single, 1, 100, 1, {Int(50), b.Str("name")}));
    b.Do(b.MethodCall(array, 2, {b.Expr(op::Add, n.operand(), Flt(1.5f))},
                      b.Emit(op::Element, ScriptBuilder::Object(array), n.operand(), 0)));
    b.LoopTest(n.operand());
    b.Label("top");
    b.Goto("top");
    b.Set(raw.operand(), s.operand());
    b.Do(b.Expr(op::Negate, f.operand()));
    b.Emit(77, Int(1), Int(2));  // a statement number without meaning
    b.Delete(b.ObjectArray(array, 3));
    GameFolder game;
    ASSERT_TRUE(b.WriteFile(game.PathOf("Sorce.rvs")));
    RunResult r = RunTool(game, "Brontal", {"--dump"}, 0);
    std::vector<std::string> code = Section(r.output, "code"), calls = Section(r.output, "calls");
    EXPECT_EQ(code.size(), std::size_t(b.CodeCount() + 1)) << r.output;  // and the end record
    EXPECT_EQ(calls.size(), std::size_t(b.CallCount())) << r.output;
    // One single slot plus three array elements.
    EXPECT_EQ(Section(r.output, "objects").size(), 4u);
    for (const char* source : {"| create slot0(50, \"name\")", "| slot4[v0].method2((v0 + 1.5))", "| looptest v0",
                               "| \"top\":", "| goto \"top\"", "| v75 = v8", "| -v4", "| delete slot4..(3 slots)"})
        EXPECT_TRUE(HasLineEndingWith(code, source)) << source << "\n" << r.output;
    EXPECT_TRUE(HasLineEndingWith(Section(r.output, "variables"), "keep int 3")) << r.output;
    // The line break in the value is printed as an escape, so one record stays on one line.
    EXPECT_TRUE(HasLineEndingWith(Section(r.output, "variables"), "string \"a\\nb\"")) << r.output;
    EXPECT_NE(r.output.find("op77"), std::string::npos) << r.output;
}

TEST(DumpTest, DamagedFileIsRefused) {
    GameFolder game;
    game.Write("Sorce.rvs", "short");
    RunResult r = RunTool(game, "Brontal", {"--dump"}, 1);
    EXPECT_NE(r.errors.find("not a script the player would load"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace rv::test
