// The script language through whole runs: each program is compiled by
// Brontal (started as the development dialog starts it), played headless,
// and what it sent is compared with what the language reference says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/tools/compiled_game.h"

namespace rv::test {
namespace {

// One script and the values it must send, in order. The name becomes the suffix of the test's
// name, so GoogleTest needs it to be unique and made of letters, digits and underscores.
struct Program {
    const char* name;
    const char* source;
    std::vector<std::string> sent;  // UTF-8
};

// What the player sends is CP932; it is converted so that it can be compared with the UTF-8
// expectations.
std::vector<std::string> SentUtf8(const RunResult& run) {
    std::vector<std::string> out;
    for (const std::string& s : run.sent) out.push_back(platform::Cp932ToUtf8(s));
    return out;
}

// The left operand decides what + does: "1" + 2 gives 12, 1 + "2" gives 3. Integer division cuts
// towards zero, so -7 / 2 is -3 and -7 % 2 is -1. && and || run both sides, hence two pushes. A
// list puts new items first, so small(2), given 1, 2 and 3, holds 3 and 2. Object numbers follow
// the slots from 1: list and small take 1 and 2, the plain array 3 to 5, probe 6. Adding 50 before
// dividing by 100 rounds the slow-frame time to the nearest hundred.
const Program kPrograms[] = {
    {"VariablesAndAssignments", R"(
int i = 7;  float f = 1.5;  string s = "太郎";  int a[3] = {1, 2, 3};  float g[2] = 0.5;  block raw;
const N = 10;
const NAME = "名前";
i += 3;  send "" + i;
i -= 4;  send "" + i;
i *= 5;  send "" + i;
i /= 4;  send "" + i;
i %= 4;  send "" + i;
i++;  i++;  i--;  send "" + i;
f += 1;  send "" + f;
s += "さん";  send s;
send NAME + N;
a[1] = a[0] + a[2] * 10;  send "" + a[1] + a[2];
send "" + g[1];
raw = "bytes";  send "[" + raw + "]" + (raw == 0);
)",
     {"10", "6", "30", "7", "3", "4", "2.500000", "太郎さん", "名前10", "313", "0.500000", "[]0"}},

    {"OperatorsAndPrecedence", R"(
int x = 5;
send "" + (2 + 3 * 4) + " " + ((2 + 3) * 4) + " " + (10 - 4 - 3) + " " + (2 * 3 % 4);
send "" + (7 / 2) + " " + (-7 / 2) + " " + (-7 % 2) + " " + (7.0 / 2);
send "" + (1 < 2) + (2 <= 2) + (3 > 4) + (4 >= 5) + (1 == 1) + (1 != 1);
send "" + !0 + !5 + -(3) + " " + -x * 2;
send "" + ("abc" < "abd") + ("B" < "a") + ("x" == "x") + ("x" != "y");
send "1" + 2;
send "" + (1 + "2");
send "" + (1 && 0) + (1 || 0) + (0 || 0) + (x > 3 && x < 10 || x == 0);
send "" + (0x10 + 0xFFFFFFFF) + " " + -2147483648 + " " + 2147483647;
)",
     {"14 20 3 2", "3 -3 -1 3.500000", "110010", "10-3 -10", "1111", "12", "3", "0101", "15 -2147483648 2147483647"}},

    {"BothSidesOfLogicRun", R"(
DataList list;
create list;
int r;
r = 0 && list.Push(1);
r = 1 || list.Push(2);
send "pushed " + list.Size() + " result " + r;
)",
     {"pushed 2 result 1"}},

    {"Conditions", R"(
int n;
for (n = 0; n < 4; n++) {
    if (n == 0) { send "zero"; } elseif (n == 1) { send "one"; } else if (n == 2) { send "two"; } else { send "many"; }
}
if 1 { if (0) { send "no"; } else { send "nested"; } }
if (0) { send "no"; if (1) { send "no"; } else { send "no"; } send "no"; }
if ("") { send "no"; } elseif ("text") { send "text is true"; }
if (-0.0) { send "minus zero is true"; }
send "after";
)",
     {"zero", "one", "two", "many", "nested", "text is true", "minus zero is true", "after"}},

    {"Loops", R"(
int i;  int j;  int sum;
while (i < 5) { sum += i; i++; }
send "while " + sum;
i = 0;
loop {
    i++;
    if (i == 3) { continue; }
    if (i > 5) { break; }
    send "loop " + i;
}
for (i = 0; i < 3; i++) {
    for (j = 0; j < 3; j++) {
        if (j == 1) { continue; }
        if (j == 2) { break; }
        send "for " + i + j;
    }
}
for (i = 0; i < 3; i++) { gosub inner; send "call " + i + j; }
while (0) { send "never"; }
end;

inner:
    loop { for (j = 0; j < 5; j++) { if (j == 2) { return; } } }
)",
     {"while 10", "loop 1", "loop 2", "loop 4", "loop 5", "for 00", "for 10", "for 20", "call 02", "call 12",
      "call 22"}},

    {"GotoLeavesLoops", R"(
int rounds;  int i;
again:
rounds++;
loop { while (1) { goto out; } }
out:
if (rounds < 3) { goto again; }
send "rounds " + rounds;
for (i = 0; i < 2; i++) { loop { loop { goto next; } } }
next:
send "i " + i;
)",
     {"rounds 3", "i 0"}},

    {"LabelsAndSubroutines", R"(
string where = "third";
gosub first;
gosub "二番";
gosub (where);
goto skip;
send "skipped";
skip:
send "end of main";
end;

first:  send "first";  return;
"二番":  send "second";  return;
third:  send "third";  return;
)",
     {"first", "second", "third", "end of main"}},

    {"ObjectsAndCalls", R"(
DataList list;  DataList small;  Plain plain[3];  Probe probe;
int k;
create list;
create small(2);
small.Push(1);  small.Push(2);  small.Push(3);
send "small " + small.Size() + " " + small.Get(0) + small.Get(1);
list.Push(10);  list.Push("b");  list.Push(list.Size() * 100);
send "list " + list.Size() + " " + list.Get(0) + " " + list.Get(1) + " " + list.Get(2);
send "nested " + list.Get(list.Size() - 1 - list.Get(2) / 10 + 1);
create probe(50, "p");
send probe.Join(1, probe.Join("a", "b"), probe.ArgumentCount()) + " " + probe.Id;
create plain;
send "ids " + plain[0].ObjectNumber() + plain[1].ObjectNumber() + plain[2].ObjectNumber();
for (k = 0; k < 3; k++) { send "echo " + plain[k].Echo("e" + k); }
delete plain[1];
send "gone [" + plain[1].Echo("x") + "]";
k = 1;
create plain[k];
send plain[k].Echo("back");
delete plain;
send "all gone [" + plain[2].Echo("x") + plain[0].Echo("y") + "]";
)",
     {"small 2 32", "list 3 200 b 10", "nested 10", "1|a|b|2 6", "ids 345", "echo e0", "echo e1", "echo e2",
      "gone []", "back", "all gone []"}},

    {"WaitsAndFrames", R"(
Probe probe;
int start;
create probe(50);
start = probe.Updates();
wait 3;
send "waited " + (probe.Updates() - start);
waitwhile (probe.Updates() < 10);
send "updates " + probe.Updates();
frameperiod 100;
wait;
start = probe.Clock();
wait 30;
send "slow frames " + ((probe.Clock() - start + 50) / 100);
probe.JumpAtUpdate("finish");
stop;
send "never";
finish:
send "finished";
endrun;
send "never";
)",
     {"waited 3", "updates 10", "slow frames 10", "finished"}},
};

class LanguageRun : public testing::TestWithParam<Program> {};

// Each program gets a game folder of its own, so files of one cannot reach another. The whole list
// is compared, so a missing, extra or reordered send fails. The tool's errors are printed to show
// why a script did not compile or run.
TEST_P(LanguageRun, SendsWhatTheReferenceSays) {
    CompiledGame game;
    RunResult run = game.Play(GetParam().source);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(SentUtf8(run), GetParam().sent) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Programs, LanguageRun, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

TEST(LanguageRunTest, DeletedObjectsAreReported) {
    CompiledGame game;
    // A call on a deleted object gives an empty string and the script goes on, so the send still
    // arrives as a pair of brackets.
    RunResult run = game.Play("Plain p;\ncreate p;\ndelete p;\nsend \"[\" + p.Echo(\"x\") + \"]\";\n");
    EXPECT_EQ(run.sent, std::vector<std::string>{"[]"});
    EXPECT_EQ(std::count(run.messages.begin(), run.messages.end(),
                         "[エラー報告] オブジェクトが削除されているか、作成されていない"),
              1);
}

TEST(LanguageRunTest, IncludedFilesRunOnlyWhenCalled) {
    CompiledGame game;
    // The include inside util is relative to util's own folder, so ../shared.src is the file
    // beside the main script.
    game.Write("lib/util.src",
               "include \"../shared.src\"\n"
               "int helperValue = 42;\n"
               "send \"top of util\";\n"
               "helper:\n  send \"helper \" + shared;\n  return;\n");
    game.Write("shared.src", "int shared = 7;\n");
    // shared.src is included twice (once from util): once is enough.
    RunResult run = game.Play("include \"lib/util.src\"\ninclude \"shared.src\";\nsend \"main \" + helperValue;\n"
                              "gosub helper;\nsend \"back\";\n");
    EXPECT_EQ(run.exitCode, 0);
    // main 42 shows that a variable of an included file has its initial value although the file's
    // statements do not run: top of util is not sent. The label in it is still reached by gosub,
    // and its return leads back to the main file.
    EXPECT_EQ(run.sent, (std::vector<std::string>{"main 42", "helper 7", "back"}));

    // A main file without statements ends the run at once.
    CompiledGame empty;
    // lib.src holds a statement, but as an included file it does not count as part of the main
    // program, so nothing is sent.
    empty.Write("lib.src", "send \"lib\";\n");
    RunResult quiet = empty.Play("include \"lib.src\"\nint unused;\n");
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.sent.empty());
}

// Header words are 32 bits in the machine's byte order, and copying avoids a read through a
// misaligned pointer. The caller must know that the file holds at least 4 * index + 4 bytes, as
// the size check on the script does below.
uint32_t HeaderWord(const std::string& file, int index) {
    uint32_t w = 0;
    std::memcpy(&w, file.data() + 4 * index, 4);
    return w;
}

TEST(LanguageRunTest, StateFiles) {
    CompiledGame game;
    // savestate stores volume 80, score 5 and name a. After the changes, loadflagged brings back
    // only the keep variables, so score stays 99; loadvarblock restores the whole block, score 5
    // included, and loadobjects the probe's data. savevars then stores score 7 and speed 2.5,
    // which loadvars puts back over 8 and 0.
    RunResult run = game.Play(R"(
keep int volume = 80;  int score = 5;  keep string name = "a";  float speed = 2.5;  Probe probe;
create probe(50);
probe.KeepSave("object data");
savestate "save.dat";
volume = 10;  score = 99;  name = "changed";  probe.KeepSave("new");
loadflagged "save.dat";
send "flagged " + volume + " " + score + " " + name;
loadvarblock "save.dat";
send "block " + volume + " " + score + " " + name;
loadobjects "save.dat";
send "object " + probe.Saved();
score = 7;  savevars "vars.dat";  score = 8;  speed = 0;
loadvars "vars.dat";
send "vars " + score + " " + speed;
)");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.sent, (std::vector<std::string>{"flagged 80 99 a", "block 80 5 a", "object object data",
                                                  "vars 7 2.500000"}));
    // The raw block is header word 3 bytes: exactly the variables (4 + 4 +
    // 67 + 4 words), none cut off.
    const std::string script = game.Read("Sorce.rvs");
    ASSERT_GE(script.size(), 28u);
    // The three numbers take 4 words each and the string 67: 12 + 67 = 79 words, or 316 bytes.
    EXPECT_EQ(HeaderWord(script, 1), 79u);
    EXPECT_EQ(game.Read("vars.dat").size(), HeaderWord(script, 3));
    EXPECT_GE(HeaderWord(script, 3), 4 * 79u);
    // count, variable block, one object record (id, size, data), end marker
    EXPECT_EQ(game.Read("save.dat").size(), 4 + 4 * 79u + 8 + 11 + 4);
}

TEST(LanguageRunTest, PositionsFollowThePluginFolder) {
    // A file that is not a library takes no position, and lower-case names
    // sort first: the order is zzz (skipped), probe, Default.
    CompiledGame game;
    game.Write("PlugIn/zzz.rvl", "not a library");
    // The probe plug-in comes in again under a lower-case name and the original is removed, so it
    // is present once, with a name that sorts differently.
    game.Link(BinDir() + "/../tests/plugins/probe_plugin.rvl", "PlugIn/probe.rvl");
    std::remove(game.PathOf("PlugIn/Probe.rvl").c_str());
    RunResult compiled = game.Compile("System s;\nPlain p;\ncreate s;\ncreate p;\nsend \"\" + s.strlen(\"abc\") + "
                                      "p.ObjectNumber();\n");
    ASSERT_EQ(compiled.exitCode, 0);
    EXPECT_NE(compiled.errors.find("PlugIn/zzz.rvl is not a loadable library"), std::string::npos) << compiled.errors;
    RunResult run = game.Run();
    // strlen gives 3, and p in the second slot has number 2; the two join to 32. Both calls work
    // only if compiler and player give the plug-ins the same positions.
    EXPECT_EQ(run.sent, std::vector<std::string>{"32"});
}

// The complete programs of the language reference (its ```brontal blocks)
// compile against the bundled plug-ins.
TEST(LanguageRunTest, ReferenceProgramsCompile) {
    std::ifstream in(std::string(RV_SOURCE_DIR) + "/docs/script-language.md");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> programs;
    std::string line, current;
    bool inside = false;
    for (std::istringstream lines(text.str()); std::getline(lines, line);) {
        // The opening fence must match exactly: a block with another tag, or none, is not taken as
        // a program.
        if (!inside && line == "```brontal") {
            inside = true;
            current.clear();
        } else if (inside && line == "```") {
            inside = false;
            programs.push_back(current);
        } else if (inside) {
            current += line + "\n";
        }
    }
    // An unreadable document would leave the list empty, and the loop below would pass without
    // testing anything.
    ASSERT_GE(programs.size(), 2u);
    for (const std::string& program : programs) {
        CompiledGame game;
        game.AddPlugin("Window.rvl");
        game.AddPlugin("CSV.rvl");
        RunResult r = game.Compile(program);
        // Any text on the error output fails the test, even if the tool exits with 0.
        EXPECT_EQ(r.errors, "") << program;
    }
}

}  // namespace
}  // namespace rv::test
