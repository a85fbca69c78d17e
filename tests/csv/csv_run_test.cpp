// CSV.rvl through whole runs of the player: scripts create CSVLOADER objects
// by plug-in position, load files from dat and from pack files through the
// player's resource store, step through the lines and send what they read.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "csv/method_ids.h"
#include "default/method_ids.h"
#include "tests/support/game_folder.h"
#include "tests/support/pack_builder.h"
#include "tools/script_builder/script_builder.h"

namespace rv {
namespace {

using script::Int;
using script::Operand;
using script::ScriptBuilder;
using Texts = std::vector<std::string>;

// The manager orders the PlugIn files by name, Z to A.
constexpr int32_t kDefaultPosition = 1, kCsvPosition = 2;
// Fields a step's report shows at most.
constexpr int32_t kShownFields = 6;

const std::string kHyou = "\x95\x5C";  // both trail bytes are 0x5C
const std::string kSo = "\x83\x5C";

struct Step {
    enum Kind { Load, Next, SetLine } kind;
    std::string name;  // Load
    int32_t line = 0;  // SetLine
};
Step Load(const std::string& name) { return {Step::Load, name}; }
Step Next() { return {Step::Next, ""}; }
Step SetLine(int32_t line) { return {Step::SetLine, "", line}; }

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class CsvRun : public testing::Test {
protected:
    CsvRun() {
        game_.AddEngine();
        game_.AddPlugin("Default.rvl");
        game_.AddPlugin("CSV.rvl");
        line_ = s_.AddString();
    }

    int32_t NewLoader() {
        int32_t slot = s_.AddObjectSlot();
        s_.Do(s_.Create(slot, kCsvPosition, csv::kCsvLoaderClass, ++ids_));
        return slot;
    }
    Operand Call(int32_t slot, int32_t method, std::initializer_list<Operand> args = {}) {
        return s_.MethodCall(slot, method, args);
    }
    Operand Run(int32_t loader, const Step& step) {
        switch (step.kind) {
            case Step::Load: return Call(loader, csv::kLoad, {s_.Str(step.name)});
            case Step::Next: return Call(loader, csv::kNext);
            case Step::SetLine: break;
        }
        return Call(loader, csv::kSetLine, {Int(step.line)});
    }
    // Runs the step and sends one report line:
    // "<result> <CheckEnd> <WordCount>:<field 0>|<field 1>|..."
    void RunAndReport(int32_t loader, const Step& step) {
        Operand line = ScriptBuilder::Var(line_);
        Operand count = Call(loader, csv::kWordCount);
        s_.Set(line, Run(loader, step));
        s_.AddTo(line, s_.Str(" "));
        s_.AddTo(line, Call(loader, csv::kCheckEnd));
        s_.AddTo(line, s_.Str(" "));
        s_.AddTo(line, count);
        s_.AddTo(line, s_.Str(":"));
        for (int32_t i = 0; i < kShownFields; ++i) {
            s_.If(s_.Expr(player::op::Less, Int(i), count));
            if (i > 0) s_.AddTo(line, s_.Str("|"));
            s_.AddTo(line, Call(loader, csv::kGet, {Int(i)}));
            s_.EndIf();
        }
        s_.Send(line);
    }
    // Every run must end by itself and cleanly (a sanitizer's report, a
    // crash or a hang ends it otherwise).
    test::RunResult Play() {
        s_.WriteFile(game_.PathOf("Sorce.rvs"));
        test::RunResult r = game_.Run();
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r;
    }

    ScriptBuilder s_;
    test::GameFolder game_;
    script::Variable line_;
    int32_t ids_ = 0;
};

TEST_F(CsvRun, LinesAndFieldsOfFilesInDat) {
    const std::string hyouji = kHyou + "\x8E\xA6";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // dat name (UTF-8), bytes
        std::vector<Step> steps;
        Texts reports;  // one for each step
    };
    const std::vector<Case> cases = {
        {"CR LF line ends",
         {{"items.csv", "id,name\r\n1,sword\r\n"}},
         {Load("items.csv"), Next(), Next(), SetLine(0), SetLine(1)},
         {"1 0 3:id||name", "1 0 3:1||sword", "0 1 3:1||sword", "1 0 3:id||name", "1 0 3:1||sword"}},
        {"no line break after the last line",
         {{"last.csv", "id,name\r\n1,sword"}},
         {Load("LAST.CSV"), Next(), Next()},
         {"1 0 3:id||name", "1 1 3:1||sword", "0 1 3:1||sword"}},
        {"an empty second line",
         {{"gap.csv", "a,b\n\nc"}},
         {Load("gap.csv"), Next(), Next(), Next()},
         {"1 0 3:a||b", "1 0 0:", "1 1 1:c", "0 1 1:c"}},
        {"tabs and stray CRs add nothing, commas add empty fields",
         {{"mixed.csv", "a\tb\r\tc\r\n,x,,y\n"}},
         {Load("mixed.csv"), Next()},
         {"1 0 3:a|b|c", "1 0 5:|x|||y"}},
        {"Shift-JIS fields, and a file name, with trail bytes 0x5C",
         {{"\xE8\xA1\xA8.csv", hyouji + "," + kSo + "\t\x8F\x5C\r\n\x82\xA0," + kSo + kSo}},
         {Load(kHyou + ".csv"), Next()},
         {"1 0 4:" + hyouji + "||" + kSo + "|\x8F\x5C", std::string("1 1 3:\x82\xA0||") + kSo + kSo}},
        {"a line that ends in a lone lead byte",
         {{"lead.csv", "ab\x95\r\nc,\x95"}},
         {Load("lead.csv"), Next()},
         {"1 0 1:ab\x95", "1 1 3:c||\x95"}},
        {"an empty file",
         {{"empty.csv", ""}},
         {Load("empty.csv"), Next()},
         {"0 1 0:", "0 1 0:"}},
        // One buffer for every Load: a short file after a long one shows
        // nothing of the long one, and a failed Load forgets the earlier file.
        {"loads on one loader",
         {{"long.csv", Repeat("long,line\n", 300)}, {"short.csv", "s"}},
         {Load("long.csv"), Load("short.csv"), Load("missing.csv"), Next(), SetLine(0), Load("short.csv")},
         {"1 0 3:long||line", "1 1 1:s", "0 1 0:", "0 1 0:", "0 1 0:", "1 1 1:s"}},
        {"a missing Shift-JIS name",
         {},
         {Load("\x82\xC8\x82\xA2.csv"), Next()},
         {"0 1 0:", "0 1 0:"}},
    };
    for (const Case& c : cases) {
        for (const auto& [name, bytes] : c.files) game_.Write("dat/" + name, bytes);
        int32_t loader = NewLoader();
        s_.Send(s_.Str(c.what));
        for (const Step& step : c.steps) RunAndReport(loader, step);
    }
    test::RunResult r = Play();
    std::size_t at = 0;
    for (const Case& c : cases) {
        Texts got;
        for (std::size_t i = 0; i <= c.steps.size() && at < r.sent.size(); ++i) got.push_back(r.sent[at++]);
        Texts expected = {c.what};
        expected.insert(expected.end(), c.reports.begin(), c.reports.end());
        EXPECT_EQ(got, expected) << r.errors;
    }
    EXPECT_EQ(at, r.sent.size());
    // The name as the box's text, "csv not found." as its caption; the run goes on.
    EXPECT_EQ(r.messages, (Texts{"[csv not found.] missing.csv", "[csv not found.] ない.csv"}));
}

TEST_F(CsvRun, FieldsAreStringsCutAt255Bytes) {
    game_.Write("dat/long.csv", std::string(300, 'x') + ",y\n");
    int32_t loader = NewLoader();
    int32_t system = s_.AddObjectSlot();
    s_.Do(s_.Create(system, kDefaultPosition, default_plugin::kSystemClass, ++ids_));
    s_.Do(Call(loader, csv::kLoad, {s_.Str("long.csv")}));
    s_.Send(Call(loader, csv::kGet, {Int(0)}));  // only a String reaches the runner
    // Through a String variable: the length, and the fields outside the
    // line, which are the Integer 0 (the mark is added, not appended).
    for (Operand value : {Call(system, default_plugin::kGetTextLength, {Call(loader, csv::kGet, {Int(0)})}),
                          s_.Expr(player::op::Add, Call(loader, csv::kGet, {Int(2)}), s_.Str("$")),
                          s_.Expr(player::op::Add, Call(loader, csv::kGet, {Int(-1)}), s_.Str("$")),
                          s_.Expr(player::op::Add, Call(loader, csv::kGet, {Int(3)}), s_.Str("$"))}) {
        s_.Set(ScriptBuilder::Var(line_), value);
        s_.Send(ScriptBuilder::Var(line_));
    }
    test::RunResult r = Play();
    EXPECT_EQ(r.sent, (Texts{std::string(255, 'x'), "255", "y$", "0", "0"})) << r.errors;
}

TEST_F(CsvRun, PackFilesComeBeforeDat) {
    // 127 lines of 8 bytes and a last one that ends the 1024-byte entry: its
    // buffer of 1024 bytes holds no zero byte behind the data.
    const std::string full = Repeat("1234567\n", 127) + "last,end";
    game_.Write("data.rvp", test::PackBuilder().Add("list.csv", "from pack\n").Add("full.csv", full).Build());
    game_.Write("dat/list.csv", "from dat\n");
    game_.Write("dat/only.csv", "only in dat\n");
    int32_t loader = NewLoader();
    for (const Step& step : {Load("LIST.CSV"), Load("only.csv"), Load("full.csv"), SetLine(127), Next()})
        RunAndReport(loader, step);
    test::RunResult r = Play();
    EXPECT_EQ(r.sent, (Texts{"1 0 1:from pack", "1 0 1:only in dat", "1 0 1:1234567", "1 1 3:last||end",
                             "0 1 3:last||end"}))
        << r.errors;
    EXPECT_TRUE(r.messages.empty());
}

}  // namespace
}  // namespace rv
