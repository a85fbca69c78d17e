// State files through whole runs: the StateFile and the raw variable block,
// written and read back in one run and across runs, partial restores, the
// object-record merge, failed writes and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/player/probe_game.h"

namespace rv {
namespace {

using script::Int;
using script::Operand;
using script::ScriptBuilder;
using script::Variable;
using test::ProbeGame;
namespace probe = test::probe;
namespace op = player::op;

uint32_t WordAt(const std::string& bytes, std::size_t at) {
    uint32_t w;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

// One script layout for every run of a case: an integer, a string and a float
// (flag bit 0 on the integer and the float only), then three probes with ids
// 1, 2 and 3. `body` adds the statements of that run.
struct SaveGame {
    ScriptBuilder s;
    Variable i, t, f, out{0, 0, 0};
    int32_t slots[3];
    explicit SaveGame(int32_t id0 = 1) {
        i = s.AddInteger(1, 1);
        t = s.AddString("one");
        f = s.AddFloat(1.5f, 1);
        s.SetVariableWords(4 + 67 + 4);  // the state file holds these three
        for (int k = 0; k < 3; ++k) {
            slots[k] = s.AddObjectSlot();
            s.Do(s.Create(slots[k], probe::kPosition, probe::kProbe, id0 + k));
        }
    }
    void Keep(int k, const char* data) { s.Do(s.MethodCall(slots[k], probe::KeepSave, {s.Str(data)})); }
    void SetAll(int32_t n, const char* text, float x) {
        s.Set(ScriptBuilder::Var(i), Int(n));
        s.Set(ScriptBuilder::Var(t), s.Str(text));
        s.Set(ScriptBuilder::Var(f), script::Flt(x));
    }
    void SendAll() {
        if (out.count == 0) out = s.AddString();
        s.Set(ScriptBuilder::Var(out), ScriptBuilder::Var(i));
        s.Do(s.Expr(op::AddTo, ScriptBuilder::Var(out), s.Str(" ")));
        s.Do(s.Expr(op::AddTo, ScriptBuilder::Var(out), ScriptBuilder::Var(t)));
        s.Do(s.Expr(op::AddTo, ScriptBuilder::Var(out), s.Str(" ")));
        s.Do(s.Expr(op::AddTo, ScriptBuilder::Var(out), ScriptBuilder::Var(f)));
        s.Send(ScriptBuilder::Var(out));
    }
    void SendSaved() {
        for (int32_t slot : slots) s.Send(s.MethodCall(slot, probe::Saved));
    }
    void Statement(int16_t opcode, const char* file) { s.Statement(opcode, s.Str(file)); }
};

TEST(StateFilesTest, SaveChangeAndLoadInOneRun) {
    ProbeGame game;
    SaveGame g;
    g.Keep(0, "first");
    g.Keep(2, "third");
    g.Statement(op::SaveState, "save\\slot1.sav");  // a folder of the game, named with a backslash
    g.SetAll(2, "two", 2.5f);
    g.Keep(0, "changed");
    g.Keep(1, "new");
    g.Statement(op::LoadVariableBlock, "SAVE\\SLOT1.SAV");
    g.Statement(op::LoadObjectStates, "save\\slot1.sav");
    g.SendAll();
    g.SendSaved();
    game.MakeFolder("save");
    test::RunResult r = game.Play(g.s);
    // The probe without a record keeps its state.
    EXPECT_EQ(r.sent, (std::vector<std::string>{"1 one 1.500000", "first", "new", "third"})) << r.errors;

    // The layout: the count (75 words: 4 + 67 + 4), the block, then records of
    // id, size and data for the objects that had data, then the end marker.
    std::string file = game.Read("save/slot1.sav");
    ASSERT_EQ(file.size(), 4u + 300u + (8u + 5u) + (8u + 5u) + 4u);
    EXPECT_EQ(WordAt(file, 0), 75u);
    EXPECT_EQ(WordAt(file, 304), 1u);
    EXPECT_EQ(WordAt(file, 308), 5u);
    EXPECT_EQ(file.substr(312, 5), "first");
    EXPECT_EQ(WordAt(file, 317), 3u);
    EXPECT_EQ(WordAt(file, file.size() - 4), 0xFFFFFFFFu);
}

TEST(StateFilesTest, AcrossTwoRunsAndFlaggedOnlyRestore) {
    ProbeGame game;
    SaveGame first;
    first.SetAll(7, "seven", 7.25f);
    first.Keep(1, "middle");
    first.Statement(op::SaveState, "s.sav");
    test::RunResult r = game.Play(first.s);
    ASSERT_TRUE(game.Exists("s.sav")) << r.errors;

    SaveGame all;
    all.Statement(op::LoadVariableBlock, "s.sav");
    all.Statement(op::LoadObjectStates, "s.sav");
    all.SendAll();
    all.SendSaved();
    r = game.Play(all.s);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"7 seven 7.250000", "", "middle", ""})) << r.errors;

    SaveGame flagged;  // only the integer and the float carry flag bit 0
    flagged.Statement(op::LoadFlaggedVariables, "s.sav");
    flagged.SendAll();
    r = game.Play(flagged.s);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"7 one 7.250000"})) << r.errors;
}

TEST(StateFilesTest, RecordsOfDeletedObjectsAreSkipped) {
    ProbeGame game;
    SaveGame g;
    g.Keep(0, "a");
    g.Keep(1, "b");
    g.Keep(2, "c");
    g.Statement(op::SaveState, "s.sav");
    g.s.Delete(ScriptBuilder::Object(g.slots[0]));
    g.Keep(1, "x");
    g.Keep(2, "y");
    g.Statement(op::LoadObjectStates, "s.sav");
    g.s.Send(g.s.MethodCall(g.slots[1], probe::Saved));
    g.s.Send(g.s.MethodCall(g.slots[2], probe::Saved));
    test::RunResult r = game.Play(g.s);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"b", "c"})) << r.errors;
}

TEST(StateFilesTest, RawVariableBlockIsAsLongAsTheVariableOffset) {
    ProbeGame game;
    ScriptBuilder s;
    s.SetMinimumVariableOffset(20);
    Variable v = s.AddInteger(11);
    s.AddObjectSlot();
    s.Statement(op::SaveVariables, s.Str("raw.dat"));
    test::RunResult r = game.Play(s);
    ASSERT_EQ(game.Read("raw.dat").size(), 20u) << r.errors;
    EXPECT_EQ(WordAt(game.Read("raw.dat"), 12), 11u);

    ScriptBuilder load;  // same layout, another value, then the block read back
    load.SetMinimumVariableOffset(20);
    Variable w = load.AddInteger(99);
    load.AddObjectSlot();
    load.Statement(op::LoadVariables, load.Str("raw.dat"));
    Variable out = load.AddString();
    load.Set(ScriptBuilder::Var(out), ScriptBuilder::Var(w));
    load.Send(ScriptBuilder::Var(out));
    r = game.Play(load);
    EXPECT_EQ(r.sent, std::vector<std::string>{"11"}) << r.errors;
    (void)v;
}

TEST(StateFilesTest, AFailedSaveKeepsTheOldFile) {
    ProbeGame game;
    SaveGame g;
    g.Keep(0, std::string(255, 'z').c_str());
    g.Statement(op::SaveState, "s.sav");
    game.Write("s.sav", "old save");
    test::RunOptions limited;
    limited.fileSizeLimit = 400;  // the write of about 570 bytes fails halfway
    test::RunResult r = game.Play(g.s, limited);
    EXPECT_EQ(game.Read("s.sav"), "old save") << r.errors;
    r = game.Play(g.s);
    EXPECT_GT(game.Read("s.sav").size(), 500u);
}

TEST(StateFilesTest, NamesOutsideTheGameFolderAreRefused) {
    ProbeGame game;
    SaveGame g;
    for (const char* name : {"..\\outside.sav", "/tmp/outside.sav"}) g.Statement(op::SaveState, name);
    g.Statement(op::SaveVariables, "..\\outside.raw");
    g.s.Send(g.s.Str("ran"));
    test::RunResult r = game.Play(g.s);
    EXPECT_EQ(r.sent, std::vector<std::string>{"ran"});
    EXPECT_FALSE(game.Exists("../outside.sav"));
    EXPECT_FALSE(game.Exists("../outside.raw"));
}

// State statements never replace the program's own files, and never read or
// write through a link that leads out of the game folder.
TEST(StateFilesTest, ProgramFilesAndLinksOutAreOffLimits) {
    ProbeGame game;
    test::GameFolder outside;
    SaveGame first;
    first.Statement(op::SaveState, "outside.sav");
    ASSERT_EQ(game.Play(first.s).exitCode, 0);
    std::filesystem::rename(game.PathOf("outside.sav"), outside.PathOf("outside.sav"));
    game.Link(outside.PathOf("outside.sav"), "linked.sav");
    game.Link(outside.Path(), "away");

    SaveGame g;
    g.SetAll(5, "five", 5.5f);
    for (const char* own : {"Tavoro.rvl", "sorce.RVS", "PlugIn\\Probe.rvl", "RunHeadless", "away\\new.sav"})
        g.Statement(op::SaveState, own);
    g.Statement(op::SaveVariables, "hubrel.rvl");
    g.Statement(op::LoadVariableBlock, "linked.sav");
    g.Statement(op::SaveState, "linked.sav");
    g.SendAll();
    test::RunResult r = game.Play(g.s);
    EXPECT_EQ(r.sent, std::vector<std::string>{"5 five 5.500000"}) << r.errors;
    for (const char* link : {"Tavoro.rvl", "Hubrel.rvl", "PlugIn/Probe.rvl", "linked.sav", "away"})
        EXPECT_TRUE(std::filesystem::is_symlink(game.PathOf(link))) << link;
    const std::vector<uint8_t> script = g.s.Build();
    EXPECT_EQ(game.Read("Sorce.rvs"), std::string(script.begin(), script.end()));
    EXPECT_EQ(game.Read("RunHeadless").substr(0, 4), "\x7F" "ELF");
    EXPECT_FALSE(outside.Exists("new.sav"));
}

// Damaged files against both layouts: the variable area first in the body, and
// last, where a read past the area's end would leave the body. The area ends
// in a stray word too short for an entry.
TEST(StateFilesTest, DamagedFilesNeverReadOrWriteOutside) {
    ProbeGame game;
    std::string huge(4, '\xFF');
    std::string records = std::string("\x03\x00\x00\x00", 4);  // count 3 words
    records += std::string(12, 'v') + std::string("\x01\x00\x00\x00\xF0\xFF\xFF\x7F", 8) + "ab";
    std::string wholeArea = std::string("\x4C\x00\x00\x00", 4) + std::string(76 * 4, '\x01');  // 76 words
    const std::string files[] = {"", "\x01", huge, huge + std::string(50, 'x'), records, wholeArea};
    for (bool variablesLast : {false, true}) {
        for (const std::string& bytes : files) {
            game.Write("bad.sav", bytes);
            SaveGame g;
            g.s.SetVariablesLast(variablesLast);
            g.s.AddVariableWords(1);
            g.s.SetVariableWords(76);
            g.Keep(0, "kept");
            for (int16_t opcode :
                 {op::LoadVariables, op::LoadFlaggedVariables, op::LoadVariableBlock, op::LoadObjectStates})
                g.Statement(opcode, "bad.sav");
            g.s.Send(g.s.MethodCall(g.slots[0], probe::Saved));
            test::RunResult r = game.Play(g.s);
            EXPECT_EQ(r.exitCode, 0) << r.errors;
            ASSERT_EQ(r.sent.size(), 1u) << r.errors;
        }
    }
}

// The flagged restore walks whole entries only: with the area last in the body
// and a stray word behind the last entry, it restores what fits and stops.
TEST(StateFilesTest, FlaggedRestoreStopsAtTheEndOfTheAreaLast) {
    ProbeGame game;
    auto build = [](ScriptBuilder& s, Variable* i, Variable* out) {
        s.SetVariablesLast(true);
        *i = s.AddInteger(1, 1);
        *out = s.AddString();
        s.AddVariableWords(1);
    };
    ScriptBuilder save;
    Variable i, out;
    build(save, &i, &out);
    save.Set(ScriptBuilder::Var(i), Int(7));
    save.Statement(op::SaveState, save.Str("s.sav"));
    ASSERT_EQ(game.Play(save).exitCode, 0);

    ScriptBuilder load;
    build(load, &i, &out);
    load.Statement(op::LoadFlaggedVariables, load.Str("s.sav"));
    load.Set(ScriptBuilder::Var(out), ScriptBuilder::Var(i));
    load.Send(ScriptBuilder::Var(out));
    test::RunResult r = game.Play(load);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.sent, std::vector<std::string>{"7"}) << r.errors;
}

}  // namespace
}  // namespace rv
