// Default.rvl through whole runs of the player: scripts create System and
// DataList objects by plug-in position, call their methods by id and send the
// results, which the tests read back from the headless runner.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "default/method_ids.h"
#include "tests/default/stand_in_opener.h"
#include "tests/support/game_folder.h"
#include "tools/script_builder/script_builder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
namespace dp = default_plugin;
using script::Flt;
using script::Int;
using script::Operand;
using script::ScriptBuilder;

// The manager orders the PlugIn files by name, Z to A: Default.rvl comes
// before CSV.rvl.
constexpr int32_t kDefaultPosition = 1;

// Appended to every String result by SendTyped; numbers get nothing.
constexpr const char* kStringMark = "$";
std::string S(const std::string& text) { return text + kStringMark; }
std::string N(int32_t n) { return std::to_string(n); }

class DefaultRun : public testing::Test {
protected:
    DefaultRun() {
        game_.AddEngine();
        game_.AddPlugin("Default.rvl");
        game_.AddPlugin("CSV.rvl");
    }

    int32_t New(int32_t classId, std::initializer_list<Operand> args = {}) {
        int32_t slot = s_.AddObjectSlot();
        s_.Do(s_.Create(slot, kDefaultPosition, classId, ++ids_, args));
        return slot;
    }
    Operand Call(int32_t slot, int32_t method, std::initializer_list<Operand> args = {}) {
        return s_.MethodCall(slot, method, args);
    }
    // Sends the value as text, evaluated once. The left operand decides what
    // add means, so a String gets the mark appended and a number adds the
    // mark's integer value 0: the sent text shows the type as well.
    void SendTyped(Operand value) { SendText(s_.Expr(player::op::Add, value, s_.Str(kStringMark))); }
    void SendText(Operand value) {
        if (text_.count == 0) text_ = s_.AddString();
        s_.Set(ScriptBuilder::Var(text_), value);
        s_.Send(ScriptBuilder::Var(text_));
    }
    // Every run must end by itself and cleanly (a sanitizer's report, a
    // crash or a hang ends it otherwise).
    test::RunResult Play(test::RunOptions options = {}) {
        s_.WriteFile(game_.PathOf("Sorce.rvs"));
        test::RunResult r = game_.Run(options);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r;
    }

    ScriptBuilder s_;
    test::GameFolder game_;
    script::Variable text_{0, 0, 0};
    int32_t ids_ = 0;
};

TEST_F(DefaultRun, SystemMethodsAnswerWithTheirResultTypes) {
    game_.Write("Data/save.DAT", "x");
    const std::string twenty = "abcdefghijklmnopqrst";
    const std::string kana = "\x82\xA0\x82\xA2\x82\xA4";  // three double-byte characters
    struct Case {
        const char* what;
        int32_t method;
        Operand a, b;  // methods ignore arguments they do not read
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"omitted, limit 10", dp::kTextOmitted, s_.Str(twenty), Int(10), S("abcdefg...")},
        {"omitted, limit 11", dp::kTextOmitted, s_.Str(twenty), Int(11), S("abcdefghi...")},
        {"fits in 20", dp::kTextOmitted, s_.Str(twenty), Int(20), S(twenty)},
        {"negative limit", dp::kTextOmitted, s_.Str(twenty), Int(-1), S(twenty)},
        {"limit 0 leaves the mark", dp::kTextOmitted, s_.Str(twenty), Int(0), S("...")},
        {"limit as text", dp::kTextOmitted, s_.Str(twenty), s_.Str("10"), S("abcdefg...")},
        {"an integer that fits stays one", dp::kTextOmitted, Int(123456789), Int(9), N(123456789)},
        {"a float that fits stays one", dp::kTextOmitted, Flt(1.5f), Int(8), "1.500000"},
        {"an integer cut becomes text", dp::kTextOmitted, Int(123456789), Int(4), S("1...")},

        {"strlen of the integer 123", dp::kGetTextLength, Int(123), Int(0), N(3)},
        {"strlen counts bytes", dp::kGetTextLength, s_.Str(kana), Int(0), N(6)},

        {"file type after the first dot", dp::kGetFileType, s_.Str("a.b.png"), Int(0), S("b.png")},
        {"file type", dp::kGetFileType, s_.Str("bg.jpg"), Int(0), S("jpg")},
        {"no dot", dp::kGetFileType, s_.Str("readme"), Int(0), N(0)},
        {"only dot at the end", dp::kGetFileType, s_.Str("name."), Int(0), S("")},

        {"prefix ignoring case", dp::kCompChar, s_.Str("ABCdef"), s_.Str("abc"), N(1)},
        {"empty prefix", dp::kCompChar, s_.Str("anything"), s_.Str(""), N(1)},
        {"text shorter than the prefix", dp::kCompChar, s_.Str("ab"), s_.Str("abc"), N(0)},

        {"shift", dp::kShiftChar, s_.Str("abcdef"), Int(2), S("cdef")},
        {"shift to the end", dp::kShiftChar, s_.Str("abc"), Int(3), S("")},
        {"negative shift keeps the text", dp::kShiftChar, s_.Str("abc"), Int(-1), S("abc")},
        {"shift beyond the end", dp::kShiftChar, s_.Str("abc"), Int(10), S("")},

        // Names are relative to the game folder, whatever folder the player
        // was started from, and found without regard to case.
        {"file in the game folder", dp::kCheckFile, s_.Str("data\\SAVE.dat"), Int(0), N(1)},
        {"missing file", dp::kCheckFile, s_.Str("Data\\other.dat"), Int(0), N(0)},
        {"file outside", dp::kCheckFile, s_.Str("..\\Data\\save.DAT"), Int(0), N(0)},

        {"a DataList method", dp::kPush, Int(1), Int(0), N(0)},
        {"an unknown method", 999, Int(1), Int(0), N(0)},
    };
    int32_t system = New(dp::kSystemClass);
    for (const Case& c : cases) SendTyped(Call(system, c.method, {c.a, c.b}));
    test::RunResult r = Play();
    ASSERT_EQ(r.sent.size(), cases.size()) << r.errors;
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(r.sent[i], cases[i].expected) << cases[i].what;
    EXPECT_TRUE(r.messages.empty());
}

// The standard generator from `seed`, as a reference.
std::vector<std::string> Sequence(uint32_t seed, int count) {
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
        seed = seed * 214013u + 2531011u;
        values.push_back(std::to_string((seed >> 16) & 0x7FFF));
    }
    return values;
}

TEST_F(DefaultRun, SystemsCreatedBeforeAFramePassesRestartTheSameSequence) {
    int32_t a = New(dp::kSystemClass);
    for (int i = 0; i < 3; ++i) SendTyped(Call(a, dp::kRandom));
    int32_t b = New(dp::kSystemClass);
    for (int i = 0; i < 3; ++i) SendTyped(Call(b, dp::kRandom));
    SendTyped(Call(a, dp::kRandom));  // one state for both: the fourth value
    s_.Wait(Int(1));
    int32_t c = New(dp::kSystemClass);
    for (int i = 0; i < 3; ++i) SendTyped(Call(c, dp::kRandom));
    test::RunResult r = Play();
    ASSERT_EQ(r.sent.size(), 10u) << r.errors;

    // The virtual clock starts at 0 and moves only when a frame ends, so the
    // first two objects are seeded with 0.
    std::vector<std::string> fromZero = Sequence(0, 4);
    EXPECT_EQ(std::vector<std::string>(r.sent.begin(), r.sent.begin() + 3),
              std::vector<std::string>(fromZero.begin(), fromZero.begin() + 3));
    EXPECT_EQ(std::vector<std::string>(r.sent.begin() + 3, r.sent.begin() + 6),
              std::vector<std::string>(fromZero.begin(), fromZero.begin() + 3));
    EXPECT_EQ(r.sent[6], fromZero[3]);

    // One frame later the clock has moved: another seed of the same generator.
    std::vector<std::string> later(r.sent.begin() + 7, r.sent.end());
    uint32_t seed = 1;
    while (seed < 1000 && Sequence(seed, 3) != later) ++seed;
    EXPECT_LT(seed, 1000u) << "no seed of the first second gives " << later[0] << " " << later[1] << " "
                           << later[2];
}

TEST_F(DefaultRun, DataListCapacitiesAfter101Pushes) {
    struct Case {
        const char* what;
        std::vector<Operand> capacity;  // the constructor's arguments
        // Size, then Get(0), Get(99), Get(-5) and Get(1000).
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no argument", {}, {"100", "101", "2", "101", "2"}},
        {"capacity 0", {Int(0)}, {"100", "101", "2", "101", "2"}},
        {"capacity 1", {Int(1)}, {"1", "101", "101", "101", "101"}},
        {"capacity 100", {Int(100)}, {"100", "101", "2", "101", "2"}},
        {"negative capacity", {Int(-1)}, {"101", "101", "2", "101", "1"}},
        {"capacity as text", {s_.Str("3")}, {"3", "101", "99", "101", "99"}},
    };
    std::vector<int32_t> lists;
    for (const Case& c : cases)
        lists.push_back(c.capacity.empty() ? New(dp::kDataListClass) : New(dp::kDataListClass, {c.capacity[0]}));
    for (int32_t n = 1; n <= 101; ++n)
        for (int32_t list : lists) s_.Do(Call(list, dp::kPush, {Int(n)}));
    for (int32_t list : lists) {
        SendTyped(Call(list, dp::kSize));
        for (int32_t index : {0, 99, -5, 1000}) SendTyped(Call(list, dp::kGet, {Int(index)}));
    }
    test::RunResult r = Play();
    ASSERT_EQ(r.sent.size(), 5 * cases.size()) << r.errors;
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(std::vector<std::string>(r.sent.begin() + 5 * i, r.sent.begin() + 5 * i + 5), cases[i].expected)
            << cases[i].what;
}

TEST_F(DefaultRun, DataListItemsKeepTheirTypesAndClearKeepsTheCapacity) {
    int32_t list = New(dp::kDataListClass, {Int(2)});
    SendTyped(Call(list, dp::kPush, {Int(7)}));
    SendTyped(Call(list, dp::kPush, {s_.Str("7")}));
    SendTyped(Call(list, dp::kPush, {Flt(1.5f)}));  // the integer 7 falls out
    SendTyped(Call(list, dp::kGet, {Int(0)}));
    SendTyped(Call(list, dp::kGet, {s_.Str("1")}));
    SendTyped(Call(list, dp::kSize));
    SendTyped(Call(list, dp::kRandom));  // a System method: nothing happens
    SendTyped(Call(list, dp::kClear));
    SendTyped(Call(list, dp::kSize));
    SendTyped(Call(list, dp::kGet, {Int(0)}));
    for (const char* item : {"a", "b", "c"}) s_.Do(Call(list, dp::kPush, {s_.Str(item)}));
    SendTyped(Call(list, dp::kSize));
    SendTyped(Call(list, dp::kGet, {Int(5)}));
    test::RunResult r = Play();
    EXPECT_EQ(r.sent, (std::vector<std::string>{N(7), S("7"), "1.500000", "1.500000", S("7"), N(2), N(0), N(0),
                                                 N(0), N(0), N(2), S("b")}))
        << r.errors;
}

// The stand-in opener is first on PATH for the run.
class DefaultRunOpenExe : public DefaultRun {
protected:
    test::RunOptions Options() const {
        test::RunOptions options;
        const char* path = std::getenv("PATH");
        options.environment["PATH"] = opener_.BinFolder() + ":" + (path ? path : "/usr/bin:/bin");
        options.timeoutSeconds = 20;
        return options;
    }

    test::GameFolder tools_;
    test::StandInOpener opener_{tools_.Path()};
};

TEST_F(DefaultRunOpenExe, StartsTheFileWithoutAShellAndTheRunGoesOn) {
    game_.Write("Docs/Read Me.txt", "x");
    int32_t system = New(dp::kSystemClass);
    SendTyped(Call(system, dp::kOpenExe, {s_.Str("docs\\Read Me.txt; touch injected"), s_.Str("")}));
    SendTyped(Call(system, dp::kOpenExe, {s_.Str("..\\outside.txt"), s_.Str("")}));  // refused: nothing starts
    s_.Wait(Int(3));
    s_.Send(s_.Str("after three frames"));
    test::RunResult r = Play(Options());
    // The run ended while the opener still waited.
    EXPECT_EQ(r.sent, (std::vector<std::string>{N(0), N(0), "after three frames"})) << r.errors;
    ASSERT_TRUE(opener_.WaitFor(".args", 1));
    EXPECT_EQ(opener_.Count(".done"), 0);
    // The player works in the game folder; the name keeps its blank and its
    // would-be command as plain text.
    EXPECT_EQ(opener_.Records(), std::vector<std::string>{opener_.BinFolder() + "/xdg-open\n" +
                                                          fs::canonical(game_.Path()).string() +
                                                          "\n./Docs/Read Me.txt; touch injected\n"});
    EXPECT_FALSE(game_.Exists("injected"));
}

}  // namespace
}  // namespace rv
