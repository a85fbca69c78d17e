// RunHeadless --replay: a recording's events reach the game in their frames,
// the run ends where the recording does, the variables are dumped at the
// checkpoints and --check compares them with stored dumps. Damaged
// recordings and wrong command lines end with a message and exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/replay/input_echo.h"

namespace rv::test {
namespace {

// The recorded play of the input echo game: a click at (50, 60), a wheel
// turn, A, a right click and ENTER, which ends the game in frame 21.
constexpr const char* kPlay =
    "0 focus in\n"
    "3 motion 50 60\n"
    "3 press left\n"
    "4 release left\n"
    "6 wheel -1\n"
    "8 key down A\n"
    "10 key up A\n"
    "12 press right\n"
    "12 release right\n"
    "20 key down Return\n"
    "5 variables clicked\n"
    "21 end\n";

// Each input shows up one frame after the one it is recorded in: the press of frame 3 gives "4
// click", the wheel of 6 gives 7, and Return in 20 gives 21. The last line is the game's own total
// of left clicks, so the right click does not raise it.
const std::vector<std::string> kPlaySent = {"4 click 50,60", "7 wheel -1", "9 key A", "13 right", "21 enter",
                                            "21 clicks 1"};

// Every test gets a fresh fixture and so its own game folder, but the replays within one test
// share that folder: dumps and stored files from an earlier replay are still there for the next.
class ReplayRunTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareInputEcho(game_); }

    // Writes the recording over the previous play.rvr and runs it, with `exit` as the expected
    // exit code: 0 for a good run, 1 for failed checks, 2 for a recording that cannot be used.
    RunResult Replay(const std::string& recording, std::vector<std::string> arguments = {}, int exit = 0) {
        game_.Write("play.rvr", recording);
        // The pair goes in front as a unit, because the path has to follow --replay directly; the
        // caller's options come after it.
        arguments.insert(arguments.begin(), {"--replay", game_.PathOf("play.rvr")});
        RunOptions options;
        options.arguments = arguments;
        options.expectedExit = exit;
        return game_.Run(options);
    }

    GameFolder game_;
};

TEST_F(ReplayRunTest, TheRecordedInputReachesTheGameInItsFramesTheSameEveryTime) {
    RunResult first = Replay(kPlay);
    EXPECT_EQ(first.sent, kPlaySent) << first.errors;
    // The checkpoint stands after the frame 20 line in the recording but is taken in frame 5, so
    // lines need not be in frame order. The click of frame 4 is already counted by then.
    EXPECT_EQ(game_.Read("clicked.txt"), "frame = 5\nclicks = 1\nlast = \"50,60\"\n");
    const std::string dump = game_.Read("clicked.txt");
    RunResult second = Replay(kPlay);
    EXPECT_EQ(second.output, first.output);
    EXPECT_EQ(game_.Read("clicked.txt"), dump);
}

TEST_F(ReplayRunTest, TheRunEndsAtTheRecordingsEnd) {
    RunResult named = Replay("3 motion 50 60\n3 press left\n8 key down A\n9 end\n");
    EXPECT_EQ(named.sent, (std::vector<std::string>{"4 click 50,60"})) << named.errors;
    // Without an end line: one frame after the last event, so the game sees it.
    RunResult unnamed = Replay("0 focus in\n8 key down A\n");
    EXPECT_EQ(unnamed.sent, (std::vector<std::string>{"9 key A"})) << unnamed.errors;
    // Or at the last checkpoint when that comes later.
    RunResult checkpoint = Replay("0 focus in\n8 key down A\n14 variables late\n");
    // No input follows frame 8, so the sent lines cannot show the longer run; only the frame
    // number in the dump does.
    EXPECT_EQ(checkpoint.sent, (std::vector<std::string>{"9 key A"})) << checkpoint.errors;
    EXPECT_NE(game_.Read("late.txt").find("frame = 14\n"), std::string::npos);
}

TEST_F(ReplayRunTest, ACheckComparesTheStoredVariablesAndReportsWhatDiffers) {
    const std::string play = std::string(kPlay) + "5 variables state match\n";
    const std::string out = game_.PathOf("out");
    // A stored dump may hold only the variables that matter.
    game_.Write("state.txt", "# after the click\nclicks = 1\nlast = \"50,60\"\n");
    RunResult passed = Replay(play, {"--check", "--out", out});
    EXPECT_EQ(passed.sent, kPlaySent);
    EXPECT_NE(passed.errors.find("replay: 1 check, 0 failures"), std::string::npos) << passed.errors;
    // A passed check leaves no .actual file, while the checkpoint without "match" is written even
    // under --check.
    EXPECT_FALSE(std::filesystem::exists(out + "/state.actual.txt"));
    EXPECT_TRUE(std::filesystem::exists(out + "/clicked.txt"));

    // One wrong value, one right one and one name the script does not have: the report lists the
    // first and the last, and together they make a single failure.
    game_.Write("state.txt", "clicks = 2\nlast = \"50,60\"\nscore = 0\n");
    RunResult failed = Replay(play, {"--check", "--out", out}, 1);
    // A failed check does not stop the replay; the game still gets the rest of its input.
    EXPECT_EQ(failed.sent, kPlaySent);
    EXPECT_NE(failed.errors.find("replay: frame 5 (line 13), variables state: the variables differ from state.txt: "
                                 "clicks is 1, expected 2; no variable score"),
              std::string::npos)
        << failed.errors;
    // The line break matters: without it "1 failures" would match too.
    EXPECT_NE(failed.errors.find("replay: 1 check, 1 failure\n"), std::string::npos) << failed.errors;
    EXPECT_EQ(game_.Read("state.txt"), "clicks = 2\nlast = \"50,60\"\nscore = 0\n");
    // The full dump goes to the --out folder and the stored file stays as it was. `frame` is not
    // in the stored file, so it is not compared.
    EXPECT_EQ(game_.Read("out/state.actual.txt"), "frame = 5\nclicks = 1\nlast = \"50,60\"\n");

    // Without --check the match is not compared: the dump is written.
    RunResult plain = Replay(play);
    // With no --out the dump lands beside the recording and replaces the stored file, so this
    // replay has to come after the checks that read it.
    EXPECT_EQ(game_.Read("state.txt"), "frame = 5\nclicks = 1\nlast = \"50,60\"\n");
    EXPECT_EQ(plain.errors.find("replay:"), std::string::npos) << plain.errors;
}

TEST_F(ReplayRunTest, ACheckFailsWhenThePlayDivergesFromTheRecording) {
    // The game ends in frame 21; the recording goes on to frame 40.
    const std::string play =
        "0 focus in\n20 key down Return\n30 press left\n30 variables never match\n40 end\n";
    RunResult r = Replay(play, {"--check"}, 1);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"21 enter", "21 clicks 0"}));
    EXPECT_NE(r.errors.find("replay: the run ended at frame 21, before the recording's end at frame 40"),
              std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("replay: frame 30 (line 4), variables never: not reached"), std::string::npos) << r.errors;
    // Ending early is a failure of its own, on top of the checkpoint that was not reached: one
    // check, two failures.
    EXPECT_NE(r.errors.find("replay: 1 check, 2 failures"), std::string::npos) << r.errors;
    // A stored dump that is not there fails its check.
    RunResult missing = Replay("0 focus in\n2 variables absent match\n", {"--check"}, 1);
    EXPECT_NE(missing.errors.find("variables absent: no stored absent.txt to compare with"), std::string::npos)
        << missing.errors;
    EXPECT_TRUE(game_.Exists("absent.actual.txt"));
}

TEST_F(ReplayRunTest, AScreenWithoutGraphicsIsReportedAndFailsItsCheck) {
    const std::string play = "0 focus in\n2 screen title\n3 screen menu match 2\n4 end\n";
    // Without --check an unsaved screen is only reported, and the run still exits with 0.
    RunResult plain = Replay(play);
    EXPECT_NE(plain.errors.find("replay: frame 2 (line 2), screen title: no screen to save: the game has no "
                                "graphics plug-in"),
              std::string::npos)
        << plain.errors;
    RunResult checked = Replay(play, {"--check"}, 1);
    EXPECT_NE(checked.errors.find("replay: frame 3 (line 3), screen menu: no screen to save"), std::string::npos)
        << checked.errors;
    // Only the menu screen has "match", so the title screen's message adds neither a check nor a
    // failure.
    EXPECT_NE(checked.errors.find("replay: 1 check, 1 failure"), std::string::npos) << checked.errors;
    // The plug-in is there, but the script never makes its object.
    game_.AddPlugin("Pixmoor.rvl");
    RunResult noObject = Replay(play);
    EXPECT_NE(noObject.errors.find("replay: frame 2 (line 2), screen title: no screen to save: the game has no "
                                   "graphics object (PIXMOOR_INIT) with a device yet"),
              std::string::npos)
        << noObject.errors;
    EXPECT_FALSE(game_.Exists("title.png"));
}

TEST_F(ReplayRunTest, VariablesAreNamedByTheCompilersSymbolsWhileTheyBelongToTheScript) {
    // This test compiles its own script, so it uses a separate folder instead of the prepared echo
    // game.
    GameFolder game;
    game.AddEngine();
    game.AddPlugin("Window.rvl");
    game.Write("Sorce.src", "int a = 1;\nfloat f[2] = 0.5;\nstring s[2] = {\"x\", \"y\"};\nblock b;\n"
                            "int z = 2;\nwait 1;\nend;\n");
    RunTool(game, "Brontal", {}, 0);
    game.Write("play.rvr", "0 variables all\n");
    RunOptions options;
    options.arguments = {"--replay", game.PathOf("play.rvr")};
    game.Run(options);
    // Blocks come out in hexadecimal without their trailing zeros.
    EXPECT_EQ(game.Read("all.txt"),
              "a = 1\nf[0] = 0.5\nf[1] = 0.5\ns[0] = \"x\"\ns[1] = \"y\"\nb = (zero)\nz = 2\n");
    // A symbol file of another compile is not used.
    const std::string symbols = game.Read("Sorce.sym");
    game.Write("Sorce.src", "int a = 1;\nint y = 7;\nwait 1;\nend;\n");
    RunTool(game, "Brontal", {}, 0);
    // Compiling again has renewed the symbol file, so the old one is put back afterwards to make
    // the mismatch.
    game.Write("Sorce.sym", symbols);
    RunResult stale = game.Run(options);
    EXPECT_NE(stale.errors.find("replay: Sorce.sym was not written with this Sorce.rvs (compile again): the "
                                "variables are named by number"),
              std::string::npos)
        << stale.errors;
    // The numbers are not a running count: the second int is v4, not v1.
    EXPECT_EQ(game.Read("all.txt"), "v0 = 1\nv4 = 7\n");
}

TEST_F(ReplayRunTest, ADamagedRecordingEndsTheRunBeforeItStarts) {
    RunResult damaged = Replay("0 focus in\n3 press left\n4 clik left\n", {}, 2);
    // The two good lines before the bad one have no effect either, because the whole recording is
    // read before the game starts.
    EXPECT_TRUE(damaged.sent.empty());
    EXPECT_NE(damaged.errors.find("[Replay] " + game_.PathOf("play.rvr") + ":3: unknown event \"clik\""),
              std::string::npos)
        << damaged.errors;
    // Replay() would write the recording first, so a missing one needs its own options.
    RunOptions missing;
    missing.arguments = {"--replay", game_.PathOf("nothing.rvr")};
    missing.expectedExit = 2;
    RunResult absent = game_.Run(missing);
    EXPECT_NE(absent.errors.find("nothing.rvr: cannot be read"), std::string::npos) << absent.errors;
}

TEST_F(ReplayRunTest, WrongCommandLinesAreRefused) {
    // These go straight to Run, since Replay() would add a valid --replay pair. The named
    // recordings need not exist: the usage message comes first.
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"--check"}, {"--replay"}, {"--out", "x"}, {"--replay", "a.rvr", "--fast"}, {"play.rvr"}}) {
        RunOptions options;
        options.arguments = arguments;
        options.expectedExit = 2;
        RunResult r = game_.Run(options);
        EXPECT_NE(r.errors.find("usage: RunHeadless"), std::string::npos) << r.errors;
        EXPECT_TRUE(r.sent.empty());
    }
}

TEST_F(ReplayRunTest, RelativeNamesAreTakenFromWhereTheRunnerStarted) {
    game_.Write("play.rvr", kPlay);
    game_.MakeFolder("here");
    RunOptions options;
    options.arguments = {"--replay", "../play.rvr", "--out", "out"};
    options.startIn = "here";
    RunResult r = game_.Run(options);
    EXPECT_EQ(r.sent, kPlaySent) << r.errors;
    // The --out folder is made under the starting folder, not beside the recording one level up.
    EXPECT_TRUE(game_.Exists("here/out/clicked.txt"));
}

}  // namespace
}  // namespace rv::test
