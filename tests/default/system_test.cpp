#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/default/default_library.h"
#include "tests/default/stand_in_opener.h"
#include "tests/support/game_folder.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// The seed comes from the millisecond clock; the virtual clock makes it
// known. Set before main, ahead of the clock's first use.
[[maybe_unused]] const int kVirtualClock = setenv("RV_VIRTUAL_CLOCK", "1", 1);

// Moves the virtual clock to `ms` (it wraps, so it can also move "back").
void SetClock(uint32_t ms) { platform::Sleep(ms - platform::NowMs()); }

// Draws `count` values in order. Each draw advances the plug-in's one generator, so it also
// changes what other System objects get next. A wrong type is reported without stopping the loop.
std::vector<int32_t> Draw(ScriptObject& system, int count) {
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) {
        Value v = Call(system, kRandom);
        EXPECT_EQ(v.type, kInteger);
        values.push_back(v.integer);
    }
    return values;
}

// The expected values follow from state = state * 214013 + 2531011, with bits 16 to 30 as the
// result. Seed 0 gives 2531011, and 2531011 >> 16 is 38; seed 1 gives 2745024, which yields 41.
TEST(SystemRandom, FirstValuesAfterAKnownSeedMatchTheStandardGenerator) {
    ASSERT_TRUE(platform::IsVirtualClock());
    struct Case {
        uint32_t seed;
        std::vector<int32_t> first;
    };
    for (const Case& c : {Case{0, {38, 7719, 21238, 2437, 8855}}, Case{1, {41, 18467, 6334, 26500, 19169}},
                          Case{2, {45, 29216, 24198, 17795, 29484}}}) {
        // The clock has to be set before Create, since the seed is taken at creation and not at
        // the first draw.
        SetClock(c.seed);
        auto system = DefaultLibrary::Get().Create(kSystem);
        ASSERT_TRUE(system);
        EXPECT_EQ(Draw(*system, 5), c.first) << "seed " << c.seed;
    }
}

// Runs on seed 1, whose first values are 41, 18467, 6334 and 26500. The virtual clock stands still
// between calls, so each object created before the Sleep starts that sequence over for all of
// them.
TEST(SystemRandom, OneStateForThePluginReseededAtEachCreation) {
    ASSERT_TRUE(platform::IsVirtualClock());
    SetClock(1);
    auto a = DefaultLibrary::Get().Create(kSystem);
    std::vector<int32_t> first = Draw(*a, 3);
    // Created in the same millisecond: the same sequence again.
    auto b = DefaultLibrary::Get().Create(kSystem);
    EXPECT_EQ(Draw(*b, 3), first);
    // Both objects draw from the one state, and creating b restarted it.
    auto c = DefaultLibrary::Get().Create(kSystem);
    // The three objects take turns on one sequence: a gets 41, c gets 18467 and b gets 6334. With
    // a state per object, each would get a value from its own sequence. The next draw is therefore
    // the fourth value, 26500.
    EXPECT_EQ(Call(*a, kRandom).integer, first[0]);
    EXPECT_EQ(Call(*c, kRandom).integer, first[1]);
    EXPECT_EQ(Call(*b, kRandom).integer, first[2]);
    // Arguments are ignored.
    EXPECT_EQ(Call(*a, kRandom, {Int(10)}).integer, 26500);
    // A later millisecond is another seed.
    platform::Sleep(1);
    // The clock went from 1 to 2, so these are the values of seed 2.
    auto d = DefaultLibrary::Get().Create(kSystem);
    EXPECT_EQ(Draw(*d, 3), (std::vector<int32_t>{45, 29216, 24198}));
}

// On the virtual clock the date is 2000/01/01 00:00 plus the clock, so save
// slots and replays show the same texts every time.
TEST(SystemDate, FollowsTheVirtualClock) {
    ASSERT_TRUE(platform::IsVirtualClock());
    auto system = DefaultLibrary::Get().Create(kSystem);
    ASSERT_TRUE(system);
    struct Case {
        uint32_t ms;
        const char* date;
    };
    // The rows sit on the edges: 59999 ms is still minute 0 and 60000 ms is minute 1. 25 hours and
    // 61 seconds cross into the next day at 01:01. The largest clock value is 49 days, 17 hours
    // and 2 minutes, which leads from January 1 to February 19 at 17:02.
    for (const Case& c : {Case{0, "2000/01/01 00:00"}, Case{59999, "2000/01/01 00:00"},
                          Case{60000, "2000/01/01 00:01"}, Case{(24 + 1) * 3600000u + 61000, "2000/01/02 01:01"},
                          Case{0xFFFFFFFFu, "2000/02/19 17:02"}}) {
        // One object serves all rows, so the date must be read at the call and not kept from
        // creation.
        SetClock(c.ms);
        EXPECT_TRUE(IsString(Call(*system, kGetDate, {Int(5)}), c.date)) << c.ms << " ms";
    }
}

// Types must match first, so Integer 3 and String "3" differ. Strings are compared up to their
// terminator; the bytes behind it are checked in ResultsAreCleanStrings. Floats are compared
// exactly, which works here because 1.5 has an exact binary form.
bool SameValue(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case kString: return std::string(a.text) == b.text;
        case kFloat: return a.real == b.real;
        default: return a.integer == b.integer;
    }
}

// Puts the type in front of the value, since a failed row may differ in the type alone.
std::string Describe(const Value& v) {
    switch (v.type) {
        case kString: return "String \"" + std::string(v.text) + "\"";
        case kFloat: return "Float " + std::to_string(v.real);
        case kInteger: return "Integer " + std::to_string(v.integer);
        default: return "type " + std::to_string(v.type);
    }
}

// One call and its answer. The type of `expected` counts too: a missing dot answers Integer 0, a
// dot at the end an empty String.
struct TextCase {
    const char* what;
    int32_t method;
    std::vector<Value> args;
    Value expected;
};

// Numbers given to these methods are measured and cut as text: 1.5 reads as "1.500000", which is 8
// bytes long and has a dot. In the prefix rows, "[" and "{" differ by the same single bit as an
// upper and a lower case letter, so folding that bit without checking for a letter would wrongly
// match them.
TEST(SystemText, MethodsGiveTheirResultTypes) {
    const std::string twenty = "abcdefghijklmnopqrst";
    const std::string kana = "\x82\xA0\x82\xA2\x82\xA4";  // three double-byte characters
    // When the text is too long, an even limit from 4 up keeps limit - 3 bytes before the dots and
    // an odd one from 3 up keeps limit - 2. So 10 gives 7 + 3 = 10 bytes, but 11 gives 9 + 3 = 12,
    // one more than the limit. Limits 0 to 2 keep nothing of the text. A value that fits comes
    // back with its own type.
    const std::vector<TextCase> cases = {
        {"omitted, even limit", kTextOmitted, {Str(twenty), Int(10)}, Str("abcdefg...")},
        {"omitted, odd limit", kTextOmitted, {Str(twenty), Int(11)}, Str("abcdefghi...")},
        {"omitted, limit as text", kTextOmitted, {Str(twenty), Str("10")}, Str("abcdefg...")},
        {"fits exactly", kTextOmitted, {Str(twenty), Int(20)}, Str(twenty)},
        {"fits", kTextOmitted, {Str(twenty), Int(21)}, Str(twenty)},
        {"negative limit is unlimited", kTextOmitted, {Str(twenty), Int(-1)}, Str(twenty)},
        {"integer that fits stays an integer", kTextOmitted, {Int(123456789), Int(9)}, Int(123456789)},
        {"float that fits stays a float", kTextOmitted, {Flt(1.5f), Int(8)}, Flt(1.5f)},
        {"integer cut becomes text", kTextOmitted, {Int(123456789), Int(4)}, Str("1...")},
        {"cut by bytes inside a character", kTextOmitted, {Str(kana), Int(4)}, Str("\x82...")},
        {"limit 3", kTextOmitted, {Str("abcdef"), Int(3)}, Str("a...")},
        {"limit 2 leaves only the mark", kTextOmitted, {Str("abcdef"), Int(2)}, Str("...")},
        {"limit 1 leaves only the mark", kTextOmitted, {Str("abcdef"), Int(1)}, Str("...")},
        {"limit 0 leaves only the mark", kTextOmitted, {Str("abcdef"), Int(0)}, Str("...")},

        {"strlen of an integer", kGetTextLength, {Int(123)}, Int(3)},
        {"strlen of a negative integer", kGetTextLength, {Int(-7)}, Int(2)},
        {"strlen of a float", kGetTextLength, {Flt(1.5f)}, Int(8)},
        {"strlen counts bytes", kGetTextLength, {Str(kana)}, Int(6)},
        {"strlen of empty", kGetTextLength, {Str("")}, Int(0)},

        {"file type after the first dot", kGetFileType, {Str("a.b.png")}, Str("b.png")},
        {"file type", kGetFileType, {Str("bg.jpg")}, Str("jpg")},
        {"no dot", kGetFileType, {Str("readme")}, Int(0)},
        {"only dot at the end", kGetFileType, {Str("name.")}, Str("")},
        {"float text has a dot", kGetFileType, {Flt(2.5f)}, Str("500000")},

        {"prefix ignoring case", kCompChar, {Str("ABCdef"), Str("abc")}, Int(1)},
        {"empty prefix", kCompChar, {Str("anything"), Str("")}, Int(1)},
        {"text shorter than prefix", kCompChar, {Str("ab"), Str("abc")}, Int(0)},
        {"different byte", kCompChar, {Str("abd"), Str("abc")}, Int(0)},
        {"only letters fold", kCompChar, {Str("[x"), Str("{x")}, Int(0)},
        // Byte by byte: a trail byte in the letter range folds like a letter.
        {"no double-byte awareness", kCompChar, {Str("\x83\x41"), Str("\x83\x61")}, Int(1)},
        {"integer as text", kCompChar, {Int(1234), Str("12")}, Int(1)},

        {"shift", kShiftChar, {Str("abcdef"), Int(2)}, Str("cdef")},
        {"shift to the end", kShiftChar, {Str("abc"), Int(3)}, Str("")},
        {"shift by 0", kShiftChar, {Str("abc"), Int(0)}, Str("abc")},
        {"negative shift keeps the text", kShiftChar, {Str("abc"), Int(-1)}, Str("abc")},
        {"shift beyond the end", kShiftChar, {Str("abc"), Int(10)}, Str("")},
        {"shift an integer", kShiftChar, {Int(12345), Int(2)}, Str("345")},
    };
    auto system = DefaultLibrary::Get().Create(kSystem);
    ASSERT_TRUE(system);
    for (const TextCase& c : cases) {
        Args args;
        args.values_ = c.args;
        Value got = Call(*system, c.method, args);
        EXPECT_TRUE(SameValue(got, c.expected))
            << c.what << ": expected " << Describe(c.expected) << ", got " << Describe(got);
    }
}

TEST(SystemText, ResultsAreCleanStrings) {
    auto system = DefaultLibrary::Get().Create(kSystem);
    // The caller's record arrives dirty; a string result carries zeros behind
    // its terminator, and a 255-byte text shortened by one still fits.
    Value got = Call(*system, kTextOmitted, {Str(std::string(255, 'x')), Int(254)});
    // The limit 254 is even, so 251 bytes stay and the dots make it 254 long. Index 254 is then
    // the terminator, and the loop below starts there.
    ASSERT_EQ(got.type, kString);
    EXPECT_EQ(std::string(got.text), std::string(251, 'x') + "...");
    for (std::size_t i = 254; i < kPayloadSize; ++i) ASSERT_EQ(got.bytes[i], 0) << i;
}

// Runs each test inside a fresh game folder (the working folder).
class SystemFiles : public testing::Test {
protected:
    // The game folder lies one level below the temporary folder, so a test can put a file beside
    // it that exists but is out of bounds. The old working folder is read before the change, for
    // TearDown.
    void SetUp() override {
        old_ = fs::current_path();
        game_ = folder_.PathOf("game");
        folder_.MakeFolder("game");
        fs::current_path(game_);
    }
    void TearDown() override { fs::current_path(old_); }

    GameFolder folder_;
    std::string game_;
    fs::path old_;
};

TEST_F(SystemFiles, CheckFileResolvesNamesInsideTheGameFolder) {
    folder_.Write("game/Data/Save.DAT", "x");
    folder_.Write("game/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.txt", "x");  // UTF-8 on disk
    folder_.Write("outside.txt", "x");
    struct Case {
        std::string name;
        int32_t expected;
    };
    // Case and the kind of slash do not matter, and ".." is accepted as long as the path stays
    // inside the game folder. The refused names outside it point to a file that exists, so their 0
    // comes from the rule and not from a missing file.
    for (const Case& c : std::vector<Case>{
             {"Data\\Save.DAT", 1},
             {"data\\save.dat", 1},
             {"DATA/SAVE.dat", 1},
             {"Data\\..\\Data\\Save.DAT", 1},
             {"\x83\x66\x81\x5B\x83\x5E.txt", 1},  // the same name in CP932
             {"Data\\missing.dat", 0},
             {"Data", 0},  // a folder is no file
             {"..\\outside.txt", 0},
             {folder_.PathOf("outside.txt"), 0},
             {game_ + "/Data/Save.DAT", 0},  // absolute names are refused even when they exist
             {"", 0},
         }) {
        auto system = DefaultLibrary::Get().Create(kSystem);
        EXPECT_TRUE(IsInteger(Call(*system, kCheckFile, {Str(c.name)}), c.expected)) << c.name;
    }
}

// The stand-in opener is first on PATH while a case runs.
class SystemOpenExe : public SystemFiles {
protected:
    // The base class goes first because tool.sh is written into the game folder it creates.
    void SetUp() override {
        SystemFiles::SetUp();
        opener_ = std::make_unique<StandInOpener>(folder_.Path());
        // The same script under a second name acts as a program of the game. Both write to one
        // records folder, and the recorded name tells which was started.
        opener_->WriteTo(folder_.PathOf("game/tool.sh"));
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (opener_->BinFolder() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        // Destroying the opener releases the waiting scripts and waits for those that left a
        // record, so it happens first, while their folder still exists.
        opener_.reset();
        setenv("PATH", oldPath_.c_str(), 1);
        SystemFiles::TearDown();
    }

    std::unique_ptr<StandInOpener> opener_;
    std::string oldPath_;
};

// Each call answers 0 whether it starts something or not, so the answers alone prove little. The
// proof is the list of records at the end: four starts and nothing from the refused names.
TEST_F(SystemOpenExe, StartsWithoutAShellAndWithoutWaiting) {
    folder_.MakeFolder("game/docs");
    auto system = DefaultLibrary::Get().Create(kSystem);
    // A shell would act on the "&" and run the command in the parentheses; passed as one plain
    // argument, the text arrives unchanged.
    const std::string url = "https://example.org/?a=1&b=$(touch injected)";
    // Names the game folder refuses start nothing.
    EXPECT_TRUE(IsInteger(Call(*system, kOpenExe, {Str("/etc/hostname"), Str("")}), 0));
    EXPECT_TRUE(IsInteger(Call(*system, kOpenExe, {Str("..\\outside.txt"), Str("")}), 0));
    // The folder is found as "docs" despite its case, while the last part names no existing file
    // and is passed on as written. The second argument "-x" does not reach the opener.
    EXPECT_TRUE(IsInteger(Call(*system, kOpenExe, {Str("DOCS\\Read Me.txt; touch injected"), Str("-x")}), 0));
    EXPECT_TRUE(IsInteger(Call(*system, kOpenExe, {Str(url), Str("")}), 0));
    // A program of the game is started itself, without the opener, and its argument text is split
    // at blanks: this one becomes four arguments.
    EXPECT_TRUE(IsInteger(Call(*system, kOpenExe, {Str("tool.sh"), Str("one $(touch injected) two")}), 0));
    // Only web and mail addresses reach the opener; other schemes start nothing.
    for (const char* refused : {"file:///etc/hostname", "FILE:/etc/passwd", "smb://host/share", "ftp://example.org/",
                                "javascript:alert(1)", "x-scheme-handler:run"})
        EXPECT_TRUE(IsInteger(Call(*system, kOpenExe, {Str(refused), Str("")}), 0)) << refused;
    // The scheme is recognized in capitals too, and the address is handed over without changing
    // its case.
    EXPECT_TRUE(IsInteger(Call(*system, kOpenExe, {Str("MAILTO:someone@example.org"), Str("")}), 0));
    // Four starts are due: the document, the web address, tool.sh and the mail address. They run
    // on their own, so their records may come later than the answers.
    ASSERT_TRUE(opener_->WaitFor(".args", 4));
    // Every opener is still waiting for its release: the calls returned first.
    EXPECT_EQ(opener_->Count(".done"), 0);
    const std::string opener = opener_->BinFolder() + "/xdg-open";
    // The script records its folder with symbolic links resolved, so the expected path must be
    // resolved as well.
    const std::string game = fs::canonical(folder_.PathOf("game")).string();
    std::vector<std::string> expected = {
        "./tool.sh\n" + game + "\none\n$(touch\ninjected)\ntwo\n",
        opener + "\n" + game + "\n./docs/Read Me.txt; touch injected\n",
        opener + "\n" + game + "\n" + url + "\n",
        opener + "\n" + game + "\nMAILTO:someone@example.org\n",
    };
    // Records() returns sorted entries because the order in which the processes write is not
    // fixed.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opener_->Records(), expected);
    // The started programs work in the game folder, so a command that did run would leave its file
    // here.
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_FALSE(fs::exists(folder_.PathOf("records/injected")));
}

}  // namespace
}  // namespace rv::test
