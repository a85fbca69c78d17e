/*
 * Checks that recorded input survives being written as text and parsed back, and that bad text is
 * refused with an error naming the file and, where a single line is at fault, its number. Parse
 * and ErrorOf wrap ParseRecording for the two outcomes, so a test states just the text and what
 * should come of it. Lines start with a frame number and may stand in any order, because the
 * parsed result is ordered by frame. The last test goes through the file system with ReadRecording
 * instead.
 */
#include "platform/recording.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace rv::platform {
namespace {

// For text that must be accepted. A failure is recorded with the parser's error but does not stop
// the test, so the caller still gets whatever r holds; callers that index into it check the sizes
// first.
Recording Parse(const std::string& text) {
    Recording r;
    std::string error;
    EXPECT_TRUE(ParseRecording(text, "play.rvr", &r, &error)) << error;
    return r;
}

std::string ErrorOf(const std::string& text) {
    Recording r;
    std::string error;
    EXPECT_FALSE(ParseRecording(text, "play.rvr", &r, &error)) << text;
    EXPECT_TRUE(r.inputs.empty() && r.checkpoints.empty() && r.endLine == -1);
    return error;
}

TEST(RecordingTest, EveryEventReadsBackAsItWasWritten) {
    // Frames already ascend and some are shared, so entry i can be compared with parsed input i.
    // The dropped path holds a space, '#', a backslash and a newline, which must neither split the
    // line nor start a comment.
    const RecordedInput inputs[] = {
        {0, InputKind::FocusIn, 0, 0, ""},
        {3, InputKind::Motion, 320, -5, ""},
        {4, InputKind::Press, kLeftButton, 0, ""},
        {4, InputKind::Release, kRightButton, 0, ""},
        {5, InputKind::Wheel, -1, 0, ""},
        {6, InputKind::KeyDown, SDL_SCANCODE_RETURN, 0, ""},
        {6, InputKind::KeyUp, SDL_SCANCODE_LSHIFT, 0, ""},
        // No name of its own: written by number.
        {6, InputKind::KeyDown, SDL_SCANCODE_INTERNATIONAL1, 0, ""},
        {7, InputKind::DropBegin, 0, 0, ""},
        {7, InputKind::DropFile, 0, 0, "/home/a b/#1\\x\nname.png"},
        {7, InputKind::DropEnd, 0, 0, ""},
        {8, InputKind::FocusOut, 0, 0, ""},
        {9, InputKind::Close, 0, 0, ""},
        {9, InputKind::Quit, 0, 0, ""},
    };
    std::string text = RecordingHeader();
    for (const RecordedInput& input : inputs) text += FormatInput(input);
    Recording r = Parse(text);
    // Must be an ASSERT: the loop below indexes the fixed array by the parsed size.
    ASSERT_EQ(r.inputs.size(), std::size(inputs));
    for (std::size_t i = 0; i < r.inputs.size(); ++i) EXPECT_EQ(r.inputs[i], inputs[i]) << FormatInput(inputs[i]);
    EXPECT_EQ(FormatInput(inputs[5]), "6 key down Return\n");
    EXPECT_EQ(FormatInput(inputs[7]), "6 key down scancode 135\n");
    // Without an end line the run lasts one frame past the last input, here 9 + 1.
    EXPECT_EQ(r.EndFrame(), 10);
}

TEST(RecordingTest, HandWrittenLinesAndCheckpoints) {
    // Covers what a person may type: CR LF endings, extra blanks, a key name in lower case,
    // comments, empty lines and frames out of order.
    Recording r = Parse(
        "# a comment\r\n"
        "\n"
        "  40   key down   left shift  \r\n"
        "30 motion 1 2\n"
        "30 screen title\n"
        "30 screen title.2 match\n"
        "50 screen menu match 3\n"
        "20 variables state-1 match\n"
        "10 press left\n"
        "90 end\n");
    // In frame order; lines of a frame keep their order.
    ASSERT_EQ(r.inputs.size(), 3u);
    EXPECT_EQ(r.inputs[0].frame, 10);
    EXPECT_EQ(r.inputs[1].kind, InputKind::Motion);
    // For key events x carries the scancode; "left shift" is matched without regard to case.
    EXPECT_EQ(r.inputs[2].x, SDL_SCANCODE_LSHIFT);
    ASSERT_EQ(r.checkpoints.size(), 4u);
    EXPECT_EQ(r.checkpoints[0].name, "state-1");
    EXPECT_EQ(r.checkpoints[0].kind, CheckpointKind::Variables);
    EXPECT_TRUE(r.checkpoints[0].match);
    // Line numbers are those of the text, counting the comment and the empty line, and stay with
    // the checkpoint when sorting moves it to the front.
    EXPECT_EQ(r.checkpoints[0].line, 8);
    EXPECT_FALSE(r.checkpoints[1].match);
    EXPECT_TRUE(r.checkpoints[2].match);
    // "match" without a number asks for tolerance 0; the menu checkpoint shows the explicit form.
    EXPECT_EQ(r.checkpoints[2].tolerance, 0);
    EXPECT_EQ(r.checkpoints[3].tolerance, 3);
    // The explicit end wins over the frame derived from the contents, which would be 50 here.
    EXPECT_EQ(r.EndFrame(), 90);
}

// The derived end is the larger of the last input's frame plus one and the last checkpoint's
// frame. An input at 7 gives 8, a checkpoint at 7 does not change that, and one at 12 gives 12.
TEST(RecordingTest, EndFrameWithoutAnEndLine) {
    EXPECT_EQ(Parse("").EndFrame(), 0);
    EXPECT_EQ(Parse("7 press left\n").EndFrame(), 8);
    EXPECT_EQ(Parse("7 press left\n7 variables a\n").EndFrame(), 8);
    EXPECT_EQ(Parse("7 press left\n12 variables a\n").EndFrame(), 12);
    // The largest frame number has no successor in 32 bits, so the plus one must not be applied to
    // it.
    EXPECT_EQ(Parse("2147483647 press left\n").EndFrame(), 2147483647);
}

// Errors found on one line carry its number. The clash between an event and the end has none,
// since it shows once the whole text is known: the end at 5 may come before or after the event in
// the text.
TEST(RecordingTest, DamagedLinesAreNamedWithWhatIsWrong) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"1 clik left\n", "play.rvr:1: unknown event \"clik\""},
        {"# ok\nx motion 1 2\n", "play.rvr:2: a line starts with its frame number"},
        {"-1 motion 1 2\n", "play.rvr:1: a line starts with its frame number"},
        {"99999999999 motion 1 2\n", "play.rvr:1: a line starts with its frame number"},
        {"1 motion 1\n", "play.rvr:1: motion needs two whole numbers"},
        {"1 motion 1 2.5\n", "play.rvr:1: motion needs two whole numbers"},
        {"1 motion 1 2 3\n", "play.rvr:1: too much on the line"},
        {"1 press middle\n", "play.rvr:1: a button is left or right"},
        {"1 wheel\n", "play.rvr:1: wheel needs a whole number"},
        {"1 key down\n", "play.rvr:1: unknown key \"\""},
        {"1 key down NoSuchKey\n", "play.rvr:1: unknown key \"NoSuchKey\""},
        {"1 key down scancode 999\n", "play.rvr:1: unknown key"},
        {"1 key sideways A\n", "play.rvr:1: key is followed by down or up"},
        {"1 focus maybe\n", "play.rvr:1: focus is followed by in or out"},
        {"1 drop file\n", "play.rvr:1: drop file needs a path"},
        {"1 drop file a\\tb\n", "play.rvr:1: drop file needs a path"},
        {"1 drop file a\\\n", "play.rvr:1: drop file needs a path"},
        {"1 drop all\n", "play.rvr:1: drop is followed by begin, file or end"},
        {"1 close now\n", "play.rvr:1: too much on the line"},
        {"1 screen\n", "play.rvr:1: a checkpoint needs a plain file name"},
        {"1 screen ../../etc/passwd\n", "play.rvr:1: a checkpoint needs a plain file name"},
        {"1 screen .hidden\n", "play.rvr:1: a checkpoint needs a plain file name"},
        {"1 variables a/b\n", "play.rvr:1: a checkpoint needs a plain file name"},
        {"1 screen a\n2 variables a\n", "play.rvr:2: the name \"a\" is used by an earlier checkpoint"},
        {"1 screen a within 3\n", "play.rvr:1: a checkpoint's name may be followed by match only"},
        {"1 screen a match 256\n", "play.rvr:1: a screen's tolerance is a whole number from 0 to 255"},
        {"1 screen a match -1\n", "play.rvr:1: a screen's tolerance"},
        {"1 variables a match 3\n", "play.rvr:1: too much on the line"},
        {"5 end\n9 end\n", "play.rvr:2: a second end line"},
        {"5 end now\n", "play.rvr:1: too much on the line"},
        {"5 end\n1 motion 1 2\n7 screen late\n", "play.rvr:3: the checkpoint lies behind the end at frame 5"},
        {"5 end\n5 motion 1 2\n", "play.rvr: an event at frame 5 does not come before the end at frame 5"},
        {std::string("1 motion 1 2\n2 mo\0tion 1 2\n", 23), "play.rvr:2: a NUL byte"},
        {"1 drop file " + std::string(20000, 'a') + "\n", "play.rvr:1: the line is too long"},
        {"\x89PNG\r\n\x1a\n", "play.rvr:1: a line starts with its frame number"},
    };
    for (const Case& c : cases) {
        std::string error = ErrorOf(c.text);
        // Compares as many characters as the case gives, so a case may state just the start of a
        // message, as the one for scancode 999 does.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(RecordingTest, FilesThatCannotBeRead) {
    Recording r;
    std::string error;
    EXPECT_FALSE(ReadRecording("/nonexistent/play.rvr", &r, &error));
    EXPECT_EQ(error, "/nonexistent/play.rvr: cannot be read");
    // A folder is not a recording.
    EXPECT_FALSE(ReadRecording(std::filesystem::temp_directory_path().string(), &r, &error));
    // The process id keeps test processes that run at the same time from sharing the file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("rv-recording-" + std::to_string(getpid()))).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << "3 press right\n4 release right\n";
    EXPECT_TRUE(ReadRecording(path, &r, &error)) << error;
    EXPECT_EQ(r.inputs.size(), 2u);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace rv::platform
