// RV_RECORD and RV_REPLAY in the window plug-in: what a recording holds, and
// a replay feeding each frame its recorded events while the user's input is
// ignored. The fake host's frame number stands for the player's.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/window/window_fixture.h"

namespace rv::test {
namespace {

// Each test calls Restart to load the module with its settings, then plays numbered frames. The
// process id in the file names keeps test processes that run at the same time apart.
class RecordingTest : public WindowPluginTest {
protected:
    void SetUp() override {
        const std::string base = (std::filesystem::temp_directory_path() / ("rv-rec-" + std::to_string(getpid()))).string();
        recordPath_ = base + "-out.rvr";
        replayPath_ = base + "-in.rvr";
        // A recording left behind under the same process id must not be read as this test's own.
        std::filesystem::remove(recordPath_);
        WindowPluginTest::SetUp();
    }
    // The module goes first, so that it is done with the files before they are removed. The
    // variables are cleared because they would otherwise reach later tests in this process. After
    // Recorded the base TearDown runs a second time here, so it has to bear that.
    void TearDown() override {
        WindowPluginTest::TearDown();
        unsetenv("RV_RECORD");
        unsetenv("RV_REPLAY");
        std::filesystem::remove(recordPath_);
        std::filesystem::remove(replayPath_);
    }
    // The settings are read when the host arrives: the module is loaded again.
    void Restart(bool record, const std::string& replay = "") {
        // SetUp has already loaded the module without settings. The variables have to be set
        // between this unload and the new load.
        WindowPluginTest::TearDown();
        if (record) setenv("RV_RECORD", recordPath_.c_str(), 1);
        if (!replay.empty()) {
            // The temporary stream closes at the end of the statement, so the text is written out
            // before the module loads.
            std::ofstream(replayPath_) << replay;
            setenv("RV_REPLAY", replayPath_.c_str(), 1);
        }
        WindowPluginTest::SetUp();
    }
    // Frame `frame` paces with the user's `events`, then the next frame's
    // update runs, as in the player.
    void Frame(int32_t frame, const std::vector<SDL_Event>& events = {}) {
        // The events are pumped, and so recorded, under this number. It moves on before Update,
        // which already belongs to the next frame.
        host_.frame = frame;
        Between(events);
        host_.frame = frame + 1;
        window_->Update();
    }
    // The recording's lines after its header comment, once the module is gone.
    std::string Recorded() {
        // The recording is complete only after this. Its "end" line carries the frame number of
        // that moment, so a test sets host_.frame before calling.
        WindowPluginTest::TearDown();
        std::ifstream in(recordPath_);
        std::string line, lines;
        while (std::getline(in, line))
            if (!line.starts_with("#")) lines += line + "\n";
        return lines;
    }
    // A key-down as SDL sends it while a key stays held.
    SDL_Event Repeat(SDL_Scancode scancode) const {
        SDL_Event e = Key(scancode, true);
        e.key.repeat = 1;
        return e;
    }

    std::string recordPath_, replayPath_;
};

// Events the game does not act on leave no line: the key repeat, the volume key, the middle
// button, a wheel turn of 0, the exposed window and dropped text. Frame 4 has no events and leaves
// none either.
TEST_F(RecordingTest, RecordsWhatTheGameActsOnInTheFrameItArrives) {
    Restart(true);
    ASSERT_TRUE(OpenWindow());
    SDL_Event flipped = Wheel(2);
    // A flipped wheel reports its turn with the sign reversed, so this 2 is recorded as -2.
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Frame(3, {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Motion(30, 40), Key(SDL_SCANCODE_RETURN, true),
              Repeat(SDL_SCANCODE_RETURN), Key(SDL_SCANCODE_VOLUMEUP, true), Button(true, SDL_BUTTON_MIDDLE),
              Button(true, SDL_BUTTON_LEFT), Wheel(0), flipped, WindowEvent(SDL_WINDOWEVENT_EXPOSED)});
    Frame(4);
    Frame(5, {Button(false, SDL_BUTTON_LEFT), Key(SDL_SCANCODE_RETURN, false), Drop(SDL_DROPBEGIN),
              Drop(SDL_DROPFILE, "/tmp/a b.txt"), Drop(SDL_DROPTEXT, "text"), Drop(SDL_DROPCOMPLETE),
              WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_CLOSE), quit});
    host_.frame = 6;
    EXPECT_EQ(Recorded(),
              "3 focus in\n"
              "3 motion 30 40\n"
              "3 key down Return\n"
              "3 press left\n"
              "3 wheel -2\n"
              "5 release left\n"
              "5 key up Return\n"
              "5 drop begin\n"
              "5 drop file /tmp/a b.txt\n"
              "5 drop end\n"
              "5 focus out\n"
              "5 close\n"
              "5 quit\n"
              "6 end\n");
}

// The user's events come with every frame and would take the focus, move the cursor and release
// the key if they got through.
TEST_F(RecordingTest, ReplayFeedsEachFrameItsEventsInPlaceOfTheUsers) {
    const std::string recording =
        "1 focus in\n"
        "1 key down Return\n"
        "2 motion 30 40\n"
        "2 press left\n"
        "4 key up Return\n"
        "4 release left\n"
        "6 end\n";
    // Recording while replaying writes the recording again: the fed events
    // take the path the user's do.
    Restart(true, recording);
    ASSERT_TRUE(OpenWindow());
    EXPECT_FALSE(window_->IsKeyHeld(0x1C));  // watch ENTER
    Call(window_, kActiveDrag);
    // Each frame's own events: a drop owns its path.
    auto user = [&] {
        return std::vector<SDL_Event>{WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Motion(500, 300),
                                      Key(SDL_SCANCODE_RETURN, false), Button(true, SDL_BUTTON_RIGHT),
                                      Drop(SDL_DROPFILE, "/tmp/ignored.txt")};
    };
    Frame(0, user());
    EXPECT_FALSE(window_->IsKeyHeld(0x1C));
    Frame(1, user());
    EXPECT_TRUE(window_->IsKeyPressed(0x1C));
    // The recorded motion belongs to frame 2, and the user's 500, 300 was ignored.
    EXPECT_EQ(window_->GetCursorX(), 0);
    Frame(2, user());
    EXPECT_TRUE(window_->IsKeyHeld(0x1C));
    EXPECT_TRUE(window_->IsLeftClick());
    EXPECT_FALSE(window_->IsRightDown());
    EXPECT_EQ(window_->GetCursorX(), 30);
    EXPECT_EQ(window_->GetCursorY(), 40);
    Frame(3, user());
    // Up follows the press of frame 2 by one frame, although the release is recorded only for
    // frame 4.
    EXPECT_TRUE(window_->IsLeftUp());
    Frame(4, user());
    EXPECT_TRUE(window_->IsKeyReleased(0x1C));
    Frame(5, user());
    // The user dropped a file in each of the six frames, and none may show up.
    EXPECT_STREQ(Call(window_, kGetDragFileName).text, "");
    EXPECT_EQ(host_.quitRequests, 0);
    host_.frame = 6;
    EXPECT_EQ(Recorded(), recording);
}

// The window opens in frame 3, later than two of the recorded events. None is lost: the motion of
// frame 0, the press of frame 2 and the quit of frame 3 all take effect in frame 3. The text also
// shows that a recording without an "end" line is accepted.
TEST_F(RecordingTest, EventsRecordedBeforeTheWindowCameComeWithItsFirstStep) {
    Restart(false, "0 motion 7 8\n2 press right\n3 quit\n");
    host_.frame = 3;
    ASSERT_TRUE(OpenWindow());
    Frame(3);
    EXPECT_EQ(window_->GetCursorX(), 7);
    EXPECT_TRUE(window_->IsRightClick());
    EXPECT_EQ(host_.quitRequests, 1);
}

// The second line holds an unknown word, and the whole recording is refused with it. Neither the 7
// of the good first line nor the user's 50 reaches the cursor.
TEST_F(RecordingTest, ADamagedReplayFeedsNothingAndStillIgnoresTheUser) {
    Restart(false, "1 motion 7 8\n2 clik\n");
    ASSERT_TRUE(OpenWindow());
    Frame(1, {Motion(50, 60)});
    Frame(2, {Motion(50, 60)});
    EXPECT_EQ(window_->GetCursorX(), 0);
}

TEST_F(RecordingTest, ARecordingThatCannotBeWrittenIsReportedAndTheGameGoesOn) {
    // Must be changed before Restart, which hands this path to the module.
    recordPath_ = "/nonexistent/folder/play.rvr";
    testing::internal::CaptureStderr();
    Restart(true);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot record into /nonexistent/folder/play.rvr"), std::string::npos) << errors;
    ASSERT_TRUE(OpenWindow());
    // Only a recording was asked for and no replay, so the user's motion still counts.
    Frame(0, {Motion(5, 6)});
    EXPECT_EQ(window_->GetCursorX(), 5);
}

}  // namespace
}  // namespace rv::test
