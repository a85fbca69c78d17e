// A replay's screen checkpoints with a screen of the test's making: saved as
// PNG, compared with the stored picture within the tolerance, and a
// difference picture that shows where the screens differ.
#include "player/replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "contract/exports.h"
#include "tools/script_builder/script_builder.h"

namespace rv::player {
namespace {

namespace fs = std::filesystem;

// Supplies the screen without any graphics: a read copies `picture` out and returns `read`, so a
// test sets both before it replays. The picture is handed over even when `read` reports a failure,
// so in those cases only the status tells the replay that there is no screen.
class FakeScreen : public ScreenSource {
public:
    ScreenRead ReadScreen(platform::ArgbPicture* screen) override {
        *screen = picture;
        return read;
    }
    platform::ArgbPicture picture;
    ScreenRead read = ScreenRead::Read;
};

// A picture of one colour, given as 0xAARRGGBB, with exactly width * height pixels, so a test can
// change single ones by index.
platform::ArgbPicture Picture(int32_t width, int32_t height, uint32_t colour) {
    platform::ArgbPicture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(std::size_t(width) * std::size_t(height), colour);
    return p;
}

class ReplayTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes that run at once apart; within one
    // process TearDown clears the path for the next test. The script only has to load, because
    // AtFrameEnd takes an image and the recordings here hold nothing but screen and end lines.
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("rv-replay-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        script::ScriptBuilder builder;
        builder.AddInteger(7);
        builder.End();
        std::vector<uint8_t> bytes = builder.Build();
        ASSERT_EQ(ReadScriptImage(bytes.data(), bytes.size(), &image_), LoadStatus::Loaded);
        screen_.picture = Picture(4, 3, 0xFF102030);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Replays `recording` through frame 5 with the fake screen; the outcome.
    int32_t Replay(const std::string& recording, bool check) {
        // The unnamed stream closes at the end of this statement, so the recording is complete on
        // disk before Load reads it.
        std::ofstream(folder_ / "play.rvr") << recording;
        ReplaySettings settings{(folder_ / "play.rvr").string(), (folder_ / "out").string(), check};
        player::Replay replay(settings);
        EXPECT_TRUE(replay.Load());
        // AtFrameEnd returns true when the replay is over, and Finish then turns the checks so far
        // into the run's exit code. The recordings end at frame 5, the last one tried here.
        for (int32_t frame = 0; frame <= 5; ++frame)
            if (replay.AtFrameEnd(frame, *image_, screen_)) return replay.Finish(frame);
        return replay.Finish(5);
    }
    platform::ArgbPicture Read(const std::string& name) {
        platform::ArgbPicture p;
        EXPECT_TRUE(platform::ReadPicture((folder_ / name).string(), &p)) << name;
        return p;
    }

    fs::path folder_;
    std::unique_ptr<ScriptImage> image_;
    FakeScreen screen_;
};

TEST_F(ReplayTest, AScreenIsSavedAsAPngOfTheScreen) {
    // One pixel with its own alpha and four different channel values: a lost alpha or swapped
    // channels would show in the comparison of the pixels below.
    screen_.picture.pixels[5] = 0x80FFEEDD;
    EXPECT_EQ(Replay("2 screen title\n5 end\n", false), kRunPassed);
    platform::ArgbPicture saved = Read("out/title.png");
    EXPECT_EQ(saved.width, 4);
    EXPECT_EQ(saved.height, 3);
    EXPECT_EQ(saved.pixels, screen_.picture.pixels);
}

TEST_F(ReplayTest, AScreenMatchesItsStoredPictureWithinTheTolerance) {
    // Stored pictures lie beside the recording, while the replay writes its own files to out/.
    ASSERT_TRUE(platform::WritePng((folder_ / "title.png").string(), screen_.picture));
    // Every channel may be off by the tolerance, not by one more.
    screen_.picture.pixels[0] = 0xFD13232D;
    testing::internal::CaptureStderr();
    // Against the stored FF 10 20 30 the pixel is off by 2 in alpha and by 3 in red, green and
    // blue, some upwards and some downwards, so it just passes.
    EXPECT_EQ(Replay("2 screen title match 3\n5 end\n", true), kRunPassed);
    std::string passed = testing::internal::GetCapturedStderr();
    EXPECT_NE(passed.find("replay: 1 check, 0 failures"), std::string::npos) << passed;
    EXPECT_FALSE(fs::exists(folder_ / "out/title.actual.png"));

    // Blue goes from 0x30 to 0x34, a difference of 4 and so one above the tolerance; pixel 7 is
    // far off. That makes 2 of the 4 x 3 = 12 pixels.
    screen_.picture.pixels[0] = 0xFF102034;
    screen_.picture.pixels[7] = 0xFF000000;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Replay("2 screen title match 3\n5 end\n", true), kRunCheckFailed);
    std::string failed = testing::internal::GetCapturedStderr();
    EXPECT_NE(failed.find("replay: frame 2 (line 1), screen title: 2 of 12 pixels differ from title.png by more "
                          "than 3 (" + (folder_ / "out/title.actual.png").string() +
                          ", the difference in red: " + (folder_ / "out/title.diff.png").string() + ")"),
              std::string::npos)
        << failed;
    EXPECT_EQ(Read("out/title.actual.png").pixels, screen_.picture.pixels);
    platform::ArgbPicture diff = Read("out/title.diff.png");
    ASSERT_EQ(diff.pixels.size(), 12u);
    for (std::size_t i = 0; i < diff.pixels.size(); ++i) {
        const uint32_t p = diff.pixels[i];
        // The pixel that is off by 4 is as red as the black one: the colour marks that a pixel
        // differs, not by how much.
        if (i == 0 || i == 7) {
            EXPECT_EQ(p, 0xFFFF0000u) << i;
        } else {  // the screen in faint grey
            EXPECT_EQ(p >> 24, 0xFFu) << i;
            EXPECT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF) && (p & 0xFF) < 0x40) << i;
        }
    }
    // The stored picture stays as it was.
    EXPECT_EQ(Read("title.png").pixels[0], 0xFF102030u);
}

// A check that has nothing to compare fails the run instead of passing unnoticed. A stored file
// that is no picture is reported just like a missing one.
TEST_F(ReplayTest, ScreensThatCannotBeCompared) {
    struct Case {
        std::function<void()> prepare;
        std::string report;
    } cases[] = {
        {[] {}, "screen title: no stored title.png to compare with"},
        {[&] { platform::WritePng((folder_ / "title.png").string(), Picture(5, 3, 0xFF102030)); },
         "screen title: the stored title.png is 5 x 3, the screen 4 x 3"},
        {[&] { std::ofstream(folder_ / "title.png") << "not a picture"; },
         "screen title: no stored title.png to compare with"},
        {[&] { screen_.read = ScreenRead::NoGraphicsPlugin; },
         "screen title: no screen to save: the game has no graphics plug-in"},
        {[&] { screen_.read = ScreenRead::NoBackBuffer; },
         "screen title: no screen to save: the game has no graphics object (PIXMOOR_INIT) with a device yet"},
    };
    for (Case& c : cases) {
        // The cases share one folder and one screen, so both go back to their starting state
        // before `prepare` runs; otherwise the 5 x 3 picture or a failed read would carry over
        // into the next case.
        fs::remove(folder_ / "title.png");
        screen_.read = ScreenRead::Read;
        c.prepare();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Replay("2 screen title match\n5 end\n", true), kRunCheckFailed);
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace rv::player
