// Bad input to the Brontal program: damaged sources, hostile includes and
// plug-in folders with damaged tables give a clear message and exit code 1,
// never a crash, and no script is written (an old one stays as it was).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/tools/compiled_game.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// Zero or a negative count gives an empty text. The cases below use 10000 repeats to go past the
// compiler's nesting limits.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One damaged program. The message is searched for as a substring of stderr, so a case can leave
// out the position or the tail of the line.
struct BadSource {
    const char* name;
    std::map<std::string, std::string> files;  // Sorce.src and what it includes
    const char* message;                       // part of what Brontal prints
};

// Columns count from 1: "send " fills 1 to 5, so a string after it starts at 6 and its first byte
// is at 7; an include's file name starts at 9. The cycle is reported in b.src, the file whose
// include leads back to a.src. Overlong holds C0 AF, a two-byte form of '/' that UTF-8 forbids.
// NulByte passes its length, 16 (7 + 1 + 7 + 1), because a string built from the bare literal
// would stop at the NUL, the 8th character.
const BadSource kBadSources[] = {
    {"UnterminatedString", {{"Sorce.src", "send \"never closed;\n"}}, "Sorce.src:1:6: error: unterminated string"},
    {"DeepParentheses", {{"Sorce.src", "send " + Repeat("(", 10000) + "1" + Repeat(")", 10000) + ";\n"}},
     "error: nested too deeply"},
    {"DeepBlocks", {{"Sorce.src", Repeat("if (1) {\n", 10000) + Repeat("}\n", 10000)}}, "error: nested too deeply"},
    {"DeepUnary", {{"Sorce.src", "send " + Repeat("!", 10000) + "1;\n"}}, "error: nested too deeply"},
    {"LongChain", {{"Sorce.src", "int a;\na = 1" + Repeat(" + 1", 10000) + ";\n"}},
     "error: expression too deeply nested"},
    {"IncludeCycle",
     {{"Sorce.src", "include \"a.src\"\n"}, {"a.src", "include \"b.src\"\n"}, {"b.src", "include \"a.src\"\n"}},
     "b.src:1:9: error: include \"a.src\" makes a cycle of includes"},
    {"IncludeSelf", {{"Sorce.src", "include \"Sorce.src\"\n"}}, "makes a cycle of includes"},
    {"IncludeOutside", {{"Sorce.src", "include \"../outside.src\"\n"}},
     "Sorce.src:1:9: error: include \"../outside.src\" names a file outside the game folder"},
    {"IncludeAbsolute", {{"Sorce.src", "include \"/etc/passwd\"\n"}},
     "error: include \"/etc/passwd\": name a source file relative to the including file"},
    {"IncludeMissing", {{"Sorce.src", "include \"nothing.src\"\n"}}, "include \"nothing.src\": no such file"},
    {"InvalidUtf8", {{"Sorce.src", "send 1;\nsend \"\xFF\xFE\";\n"}},
     "Sorce.src:2:7: error: invalid UTF-8 (byte 0xFF); sources are UTF-8 text"},
    {"Overlong", {{"Sorce.src", "send \"\xC0\xAF\";\n"}}, "error: invalid UTF-8 (byte 0xC0)"},
    {"NulByte", {{"Sorce.src", std::string("send 1;\0send 2;\n", 16)}}, "Sorce.src:1:8: error: unexpected character '\\x00'"},
};

class BadSourceRun : public testing::TestWithParam<BadSource> {};

// Runs the real tool as a child process, so a stack overflow from deep nesting shows up as a wrong
// exit instead of ending the test program.
TEST_P(BadSourceRun, EndsWithOneAndWritesNothing) {
    CompiledGame game;
    for (const auto& [name, text] : GetParam().files) game.Write(name, text);
    // An old script is in place beforehand, so a tool that emptied or removed its output before it
    // had compiled the source would fail the last check.
    game.Write("Sorce.rvs", "old script");
    RunResult r = RunTool(game, "Brontal", {}, 1);
    EXPECT_NE(r.errors.find(GetParam().message), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("no script was written"), std::string::npos) << r.errors;
    EXPECT_EQ(game.Read("Sorce.rvs"), "old script");
}

INSTANTIATE_TEST_SUITE_P(Sources, BadSourceRun, testing::ValuesIn(kBadSources),
                         [](const testing::TestParamInfo<BadSource>& info) { return std::string(info.param.name); });

// The include names a plain file of the game folder, so a check of the name alone would accept it;
// the refusal has to come from where the link leads.
TEST(BadInputTest, SymlinkOutOfTheGameFolderIsRefused) {
    CompiledGame game;
    GameFolder elsewhere;
    elsewhere.Write("secret.src", "int secret;\n");
    game.Link(elsewhere.PathOf("secret.src"), "inside.src");
    game.Write("Sorce.src", "include \"inside.src\"\n");
    RunResult r = RunTool(game, "Brontal", {}, 1);
    EXPECT_NE(r.errors.find("names a file outside the game folder"), std::string::npos) << r.errors;
    EXPECT_FALSE(game.Exists("Sorce.rvs"));
}

// A bare GameFolder has neither source nor PlugIn; RunTool links only the tool. Both messages must
// come from one run, so the first failure must not keep the second from being reported.
TEST(BadInputTest, MissingSourceAndPluginFolder) {
    GameFolder game;
    RunResult r = RunTool(game, "Brontal", {}, 1);
    EXPECT_NE(r.errors.find("cannot read the source file 'Sorce.src'"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("the plug-in folder 'PlugIn' cannot be read"), std::string::npos) << r.errors;
    EXPECT_FALSE(game.Exists("Sorce.rvs"));
}

struct BrokenPlugin {
    const char* file;
    const char* message;
};

// Records count from 0, so BadName's "Fine" is record 0 and the damaged name is record 1. NoEnd's
// table has 70000 records without an end record, more than the 65536 that are searched. Crash
// returns address 16, which is not mapped, so reading it raises signal 11; its text stops after
// the number, leaving the rest of the line open.
const BrokenPlugin kBrokenPlugins[] = {
    {"NoTables.rvl", "PlugIn/NoTables.rvl has no class table (export 2); every plug-in publishes both tables"},
    {"NullTable.rvl", "PlugIn/NullTable.rvl: its class table (export 2) is missing (the export returns null)"},
    {"BadName.rvl", "PlugIn/BadName.rvl: record 1 of its class table (export 2) has a damaged name"},
    {"Crash.rvl", "PlugIn/Crash.rvl: the library crashed (signal 11"},
    {"NoEnd.rvl", "PlugIn/NoEnd.rvl: its method table (export 3) has no end record within 65536 records"},
};

class BrokenPluginRun : public testing::TestWithParam<BrokenPlugin> {};

// The broken library sits beside the engine's usual plug-ins, and the source names only System,
// not a class of the broken one. One damaged library is thus enough to stop the compile, even when
// the script does not use it.
TEST_P(BrokenPluginRun, IsReportedAndNothingIsWritten) {
    CompiledGame game;
    game.Link(std::string(RV_BROKEN_PLUGIN_DIR) + "/" + GetParam().file, std::string("PlugIn/") + GetParam().file);
    game.Write("Sorce.src", "System s;\ncreate s;\nsend \"\" + s.strlen(\"abc\");\n");
    RunResult r = RunTool(game, "Brontal", {}, 1);
    EXPECT_NE(r.errors.find(GetParam().message), std::string::npos) << r.errors;
    // No old script was written here, so this checks that none is created.
    EXPECT_FALSE(game.Exists("Sorce.rvs"));
}

INSTANTIATE_TEST_SUITE_P(Plugins, BrokenPluginRun, testing::ValuesIn(kBrokenPlugins),
                         [](const testing::TestParamInfo<BrokenPlugin>& info) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, so the part from the dot on is cut: "NoEnd.rvl" becomes
                             // "NoEnd".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace rv::test
