// The screens of replays: RunHeadless draws a recording with screen
// checkpoints on the reference renderer, and only the frames the checkpoints
// read, so its pictures are the same in every replay, and a check finds a
// changed line of the game's text at the checkpoint that shows it, with the
// change in the difference picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "tests/replay/novel_pages.h"

namespace rv::test {
namespace {

// Page 0 appearing and all out, a click, page 1 all out, a click, page 2.
constexpr const char* kPlay =
    "0 focus in\n"
    "0 motion 320 400\n"
    "10 screen appearing\n"
    "60 screen page0 match\n"
    "70 press left\n"
    "71 release left\n"
    "130 screen page1 match\n"
    "140 press left\n"
    "141 release left\n"
    "200 screen page2 match\n"
    "200 variables state\n"
    "205 end\n";

const char* const kResults[] = {"appearing.png", "page0.png", "page1.png", "page2.png", "state.txt"};

bool IsBright(uint32_t argb) {
    return ((argb >> 16) & 0xFF) > 230 && ((argb >> 8) & 0xFF) > 230 && (argb & 0xFF) > 230;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int delta = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (delta > tolerance || delta < -tolerance) return false;
    }
    return true;
}

// Bright (glyph) pixels of `picture` in rows top .. bottom - 1.
int BrightPixels(const platform::ArgbPicture& picture, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width; ++x) count += IsBright(picture.At(x, y));
    return count;
}

class ScreensRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareNovelPages(game_);
        game_.Write("play.rvr", kPlay);
    }

    // Replays the recording with the video driver and renderer RunHeadless
    // chooses (unless `environment` names them).
    RunResult Replay(std::vector<std::string> arguments, int exit = 0,
                     std::map<std::string, std::string> environment = {}) {
        arguments.insert(arguments.begin(), {"--replay", game_.PathOf("play.rvr")});
        RunOptions options;
        options.arguments = arguments;
        options.expectedExit = exit;
        options.environment = {{"SDL_VIDEODRIVER", ""}, {"RV_RENDERER", ""}};
        for (const auto& [name, value] : environment) options.environment[name] = value;
        return game_.Run(options);
    }

    platform::ArgbPicture Picture(const std::string& name) {
        platform::ArgbPicture picture;
        EXPECT_TRUE(platform::ReadPicture(game_.PathOf(name), &picture)) << name;
        return picture;
    }

    GameFolder game_;
};

TEST_F(ScreensRunTest, TheScreensAreTheSameInEveryReplay) {
    RunResult first = Replay({"--out", game_.PathOf("first")});
    EXPECT_EQ(first.errors.find("replay:"), std::string::npos) << first.errors;
    Replay({"--out", game_.PathOf("second")});
    for (const char* file : kResults) {
        const std::string stored = game_.Read(std::string("first/") + file);
        EXPECT_FALSE(stored.empty()) << file;
        EXPECT_TRUE(stored == game_.Read(std::string("second/") + file)) << file << " differs between replays";
    }
    // They are the pictures of the GL renderer on the offscreen driver, drawn
    // only for the checkpoints: the same as when every frame is drawn and
    // presented.
    Replay({"--out", game_.PathOf("every")}, 0,
           {{"SDL_VIDEODRIVER", "offscreen"}, {"RV_RENDERER", "opengl"}, {"RV_DRAW_WHEN_READ", "0"}});
    for (const char* file : kResults)
        EXPECT_TRUE(game_.Read(std::string("every/") + file) == game_.Read(std::string("first/") + file))
            << file << " differs from the replay that drew every frame";

    // The screen as the window shows it: opaque black above the box, the
    // box's colour over black, the page's two rows of white text in it.
    const platform::ArgbPicture page1 = Picture("first/page1.png");
    ASSERT_EQ(page1.width, 640);
    ASSERT_EQ(page1.height, 480);
    EXPECT_EQ(page1.At(10, 10), 0xFF000000u);
    EXPECT_TRUE(Near(page1.At(40, 440), 0xFF18243Cu, 2)) << std::hex << page1.At(40, 440);
    EXPECT_GT(BrightPixels(page1, kFirstCellY, kFirstCellY + kCell), 300);
    EXPECT_GT(BrightPixels(page1, kFirstCellY + kCell, kFirstCellY + 2 * kCell), 300);
    EXPECT_EQ(BrightPixels(page1, kFirstCellY + 2 * kCell, 480), 0);
    // Frame 10 caught page 0 appearing: fewer of its characters are out.
    EXPECT_LT(BrightPixels(Picture("first/appearing.png"), kBoxTop, kBoxBottom),
              BrightPixels(Picture("first/page0.png"), kBoxTop, kBoxBottom) / 2);
    EXPECT_NE(game_.Read("first/state.txt").find("page = 2\nframe = 200\nshown = 2\n"), std::string::npos)
        << game_.Read("first/state.txt");
}

TEST_F(ScreensRunTest, AChangedLineOfTextFailsTheCheckOfItsPageWithTheChangeInTheDifferencePicture) {
    Replay({});  // stores the screens beside the recording
    const std::string stored = game_.Read("page1.png");
    // Two characters of the first row of page 1: cells 3 and 6.
    game_.Write("Sorce.src", NovelPagesSource("遠くで犬が鳴いている。\\\\誰かが呼んでいるようだ。"));
    RunTool(game_, "Brontal", {}, 0);

    RunResult r = Replay({"--check", "--out", game_.PathOf("out")}, 1);
    const std::string report = "replay: frame 130 (line 7), screen page1: ";
    const std::size_t at = r.errors.find(report);
    ASSERT_NE(at, std::string::npos) << r.errors;
    const int64_t reported = std::stoll(r.errors.substr(at + report.size()));
    EXPECT_NE(r.errors.find(" of 307200 pixels differ from page1.png by more than 0 (" +
                            game_.PathOf("out/page1.actual.png") + ", the difference in red: " +
                            game_.PathOf("out/page1.diff.png") + ")"),
              std::string::npos)
        << r.errors;
    EXPECT_EQ(r.errors.find("screen page0:"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("screen page2:"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("replay: 3 checks, 1 failure\n"), std::string::npos) << r.errors;
    EXPECT_FALSE(game_.Exists("out/page0.diff.png"));
    EXPECT_FALSE(game_.Exists("out/page2.diff.png"));
    EXPECT_TRUE(game_.Read("page1.png") == stored) << "the stored screen was written over";

    // The red pixels are the changed characters, and only they (a glyph's
    // outline may reach a pixel or two past its cell).
    const platform::ArgbPicture diff = Picture("out/page1.diff.png");
    ASSERT_EQ(diff.pixels.size(), 307200u);
    int64_t red = 0, outside = 0, inCell3 = 0, inCell6 = 0;
    int left = 640, right = 0, top = 480, bottom = 0;
    for (int y = 0; y < diff.height; ++y) {
        for (int x = 0; x < diff.width; ++x) {
            if (diff.At(x, y) != 0xFFFF0000u) continue;
            ++red;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            const int cell = (x - kFirstCellX) / kCell;
            constexpr int kMargin = 2;
            if (y < kFirstCellY - kMargin || y >= kFirstCellY + kCell + kMargin ||
                x < kFirstCellX + 3 * kCell - kMargin || x >= kFirstCellX + 7 * kCell + kMargin)
                ++outside;
            inCell3 += cell == 3;
            inCell6 += cell == 6;
        }
    }
    EXPECT_EQ(red, reported);
    EXPECT_EQ(outside, 0) << "red from (" << left << ", " << top << ") to (" << right << ", " << bottom << ")";
    EXPECT_GT(inCell3, 50);
    EXPECT_GT(inCell6, 50);
}

}  // namespace
}  // namespace rv::test
