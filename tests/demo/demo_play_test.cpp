// The demo game's recorded play (demo/tests/play.rvr), replayed headless on
// the virtual clock in a copy of build/demo: a click past the opening movie,
// the title page, Start, two pages of text, a save into slot 1, a third page,
// a load of slot 1 and Quit. The recording's checkpoints are checked against
// the stored results beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/png_file.h"
#include "platform/text.h"
#include "tests/demo/demo_game.h"
#include "tests/support/game_folder.h"

namespace rv::test {
namespace {

namespace fs = std::filesystem;

using platform::ArgbPicture;

struct Area {
    int x, y, width, height;
};
// The text box, and in it the waiting mark, which blinks.
constexpr Area kTextBox = {52, 426, 696, 148};
constexpr Area kWaitingMark = {684, 510, 64, 64};

bool Inside(Area area, int x, int y) {
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

// White pixels (the glyphs) in the text box.
int TextPixels(const ArgbPicture& screen) {
    int count = 0;
    for (int y = kTextBox.y; y < kTextBox.y + kTextBox.height; ++y)
        for (int x = kTextBox.x; x < kTextBox.x + kTextBox.width; ++x)
            count += !Inside(kWaitingMark, x, y) && (screen.At(x, y) & 0xF0F0F0u) == 0xF0F0F0u;
    return count;
}

class DemoPlay : public testing::Test {
protected:
    DemoPlay() { CopyDemo(game_); }

    // Replays `recording` into the folder `out` of the game folder.
    RunResult Replay(const std::string& recording, const std::string& out, bool check, int expectedExit = 0) {
        RunOptions options;
        options.arguments = {"--replay", recording, "--out", game_.PathOf(out)};
        if (check) options.arguments.push_back("--check");
        options.expectedExit = expectedExit;
        options.timeoutSeconds = 240;
        // RunHeadless's own choice: the reference renderer (offscreen OpenGL)
        // that drew the stored screens.
        options.environment = {{"SDL_VIDEODRIVER", ""}};
        return game_.Run(options);
    }
    std::map<std::string, std::string> Variables(const std::string& out, const std::string& name) {
        return ReadVariables(game_.Read(out + "/" + name + ".txt"));
    }
    ArgbPicture Screen(const std::string& out, const std::string& name) {
        ArgbPicture screen;
        EXPECT_TRUE(platform::ReadPicture(game_.PathOf(out + "/" + name + ".png"), &screen)) << name;
        return screen;
    }

    GameFolder game_;
};

TEST_F(DemoPlay, TheRecordedPlayHoldsItsChecks) {
    const RunResult run = Replay(RV_DEMO_RECORDING, "out", true);
    EXPECT_NE(run.errors.find("0 failures"), std::string::npos) << run.errors;
    EXPECT_TRUE(game_.Exists("save1.dat")) << "the play saved into slot 1";
}

TEST_F(DemoPlay, ALoadRestoresThePageThatWasSaved) {
    Replay(RV_DEMO_RECORDING, "out", false);
    const auto saved = Variables("out", "page2-state");
    const auto later = Variables("out", "page3-state");
    const auto loaded = Variables("out", "loaded-state");
    ASSERT_FALSE(saved.empty());
    // The play went on a page after the save, and the load took it back.
    EXPECT_NE(later.at("row"), saved.at("row"));
    EXPECT_NE(later.at("line"), saved.at("line"));
    for (const char* name : {"row", "line", "speaker", "backName", "mioSettings"})
        EXPECT_EQ(loaded.at(name), saved.at(name)) << name;
    // The slot shows when it was saved (the virtual clock's date) and the
    // first eleven characters of the page (all of three bytes in the dump's
    // UTF-8).
    EXPECT_EQ(loaded.at("slotDate[0]"), "\"2000/01/01 00:00\"");
    EXPECT_EQ(loaded.at("slotWords[0]"), "\" " + saved.at("line").substr(1, 33) + "...\"");

    // On the screen, the page as it was, all but the blinking waiting mark.
    const ArgbPicture before = Screen("out", "page2"), after = Screen("out", "loaded");
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    int differing = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) differing += !Inside(kWaitingMark, x, y) && before.At(x, y) != after.At(x, y);
    EXPECT_EQ(differing, 0);
}

// The recorded play up to the save, then the title page and its Load: the
// story goes on from the saved page.
TEST_F(DemoPlay, ALoadFromTheTitlePageGoesOnFromTheSavedPage) {
    std::string recording;
    std::istringstream shipped(ReadFile(RV_DEMO_RECORDING));
    for (std::string line; std::getline(shipped, line);)
        if (line.empty() || line[0] == '#' || std::stoi(line) <= 1022) recording += line + "\n";
    recording +=
        "1041 motion 738 28\n1051 press left\n1052 release left\n"   // Title
        "1101 motion 400 390\n1111 press left\n1112 release left\n"  // Load
        "1151 motion 220 140\n1161 press left\n1162 release left\n"  // slot 1
        "1200 variables resumed-state\n1200 screen resumed\n";
    game_.Write("title-load.rvr", recording);
    Replay(game_.PathOf("title-load.rvr"), "out", false);
    const auto saved = Variables("out", "page2-state"), resumed = Variables("out", "resumed-state");
    ASSERT_FALSE(resumed.empty());
    for (const char* name : {"row", "line", "speaker", "backName", "mioSettings"})
        EXPECT_EQ(resumed.at(name), saved.at(name)) << name;
    EXPECT_EQ(TextPixels(Screen("out", "resumed")), TextPixels(Screen("out", "page2")));
}

TEST_F(DemoPlay, TheFirstPageComesOutCharacterByCharacter) {
    Replay(RV_DEMO_RECORDING, "out", false);
    const int part = TextPixels(Screen("out", "revealing")), whole = TextPixels(Screen("out", "page1"));
    EXPECT_GT(part, 0);
    EXPECT_LT(part, whole / 2);
}

TEST_F(DemoPlay, TwoReplaysGiveTheSameResults) {
    Replay(RV_DEMO_RECORDING, "first", false);
    ForgetSaves(game_);
    Replay(RV_DEMO_RECORDING, "second", false);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(game_.PathOf("first"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(game_.Read("first/" + name), game_.Read("second/" + name)) << name;
        ++files;
    }
    EXPECT_GE(files, 3);
}

// The recording ends with the frame in which Quit ends the run: a recording
// that goes on longer finds the run over at that frame.
TEST_F(DemoPlay, QuitEndsTheRun) {
    std::string recording = ReadFile(RV_DEMO_RECORDING);
    const std::size_t last = recording.rfind('\n', recording.size() - 2) + 1;
    const std::string endLine = recording.substr(last);
    ASSERT_NE(endLine.find(" end"), std::string::npos) << endLine;
    const int end = std::stoi(endLine);
    recording.replace(last, std::string::npos, std::to_string(end + 30) + " end\n");
    game_.Write("longer.rvr", recording);
    const RunResult run = Replay(game_.PathOf("longer.rvr"), "out", false);
    EXPECT_NE(run.errors.find("the run ended at frame " + std::to_string(end) + ", before"), std::string::npos)
        << run.errors;
}

// One line of the story changed (the third page's): the check fails at that
// page's checkpoint and at no other.
TEST_F(DemoPlay, AChangedLineOfTextFailsTheCheckAtItsPage) {
    RunOptions extract;
    extract.program = "Gremble";
    extract.arguments = {"extract", "data.rvp", "-C", "dat"};
    extract.inFolder = true;
    game_.Run(extract);
    fs::remove(game_.PathOf("data.rvp"));
    std::string story = game_.Read("dat/story.csv");
    const std::string before = platform::Utf8ToCp932("一番星が、小さくまたたいている。");
    const std::size_t at = story.find(before);
    ASSERT_NE(at, std::string::npos);
    story.replace(at, before.size(), platform::Utf8ToCp932("一番星が、ひとつだけ光っている。"));
    game_.Write("dat/story.csv", story);

    const RunResult run = Replay(RV_DEMO_RECORDING, "out", true, 1);
    EXPECT_NE(run.errors.find("page3-state: the variables differ"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("screen page3:"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("2 failures"), std::string::npos) << run.errors;
    EXPECT_TRUE(game_.Exists("out/page3-state.actual.txt"));
    // The difference picture marks (in red) pixels of the text box only.
    const ArgbPicture difference = Screen("out", "page3.diff");
    int inBox = 0, outside = 0;
    for (int y = 0; y < difference.height; ++y)
        for (int x = 0; x < difference.width; ++x)
            if (difference.At(x, y) == 0xFFFF0000u) ++(Inside(kTextBox, x, y) ? inBox : outside);
    EXPECT_GT(inBox, 100);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace rv::test
