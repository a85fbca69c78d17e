/*
 * Checks the symbol file that maps variable offsets back to names: writing and reading it,
 * refusing malformed text, and deriving its path from the script's.
 */
#include "player/script_symbols.h"

#include <gtest/gtest.h>

namespace rv::player {
namespace {

ScriptSymbols Sample() {
    ScriptSymbols s;
    s.scriptBytes = 1234;
    s.scriptHash = 0xfedcba9876543210ull;
    // Name, offset, element count and words per element; a plain variable has 0 for the last two.
    // The names end at 4 + 3 * 67 = 205, where flags starts.
    s.variables = {{"score", 0, 0, 0}, {"names", 4, 3, 67}, {"flags", 205, 2, 4}};
    return s;
}

TEST(ScriptSymbolsTest, ReadBackAsWrittenAndNameElements) {
    ScriptSymbols read;
    ASSERT_TRUE(ParseSymbols(FormatSymbols(Sample()), &read));
    EXPECT_EQ(read.scriptBytes, 1234u);
    EXPECT_EQ(read.scriptHash, 0xfedcba9876543210ull);
    ASSERT_EQ(read.variables.size(), 3u);
    struct Case {
        uint32_t offset;
        const char* name;
    } cases[] = {{0, "score"}, {1, ""}, {4, "names[0]"}, {71, "names[1]"}, {138, "names[2]"}, {140, ""},
                 {205, "flags[0]"}, {209, "flags[1]"}, {213, ""}, {9999, ""}};
    // Only the first word of an element has a name: 71 is 4 + 67, but 140 lies inside names[2] and
    // 213 is past flags.
    for (const Case& c : cases) EXPECT_EQ(read.NameAt(c.offset), c.name) << c.offset;
}

TEST(ScriptSymbolsTest, TextsThatAreNotSymbolFiles) {
    ScriptSymbols read;
    for (const char* text : {"", "variable 0 a\n", "script 12\n", "script 12 xyz\n", "script 1 a\nvariable x a\n",
                             "script 1 a\nvariable 0 a b\n", "script 1 a\nvariable 0 a-b\n",
                             "script 1 a\narray 0 a 0 4\n", "script 1 a\narray 0 a 2\n", "script 1 a\nlabel 0 a\n"})
        EXPECT_FALSE(ParseSymbols(text, &read)) << text;
}

TEST(ScriptSymbolsTest, TheSymbolFileSitsBesideTheScript) {
    EXPECT_EQ(SymbolFileOf("Sorce.rvs"), "Sorce.sym");
    EXPECT_EQ(SymbolFileOf("out/game.v2.rvs"), "out/game.v2.sym");
    // A dot in a folder name does not start an extension, so .sym is appended.
    EXPECT_EQ(SymbolFileOf("a.b/script"), "a.b/script.sym");
}

}  // namespace
}  // namespace rv::player
