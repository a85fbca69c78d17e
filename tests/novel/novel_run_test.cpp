// QnNovel.rvl through whole runs of the player, with Window.rvl, Pixmoor.rvl
// and the Snapshot.rvl test plug-in: scripts make a text box or a picture,
// wait frames and send what GetActive and the back buffer say at chosen
// frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"
#include "tests/novel/novel_run_fixture.h"

namespace rv::test {
namespace {

using script::Int;

// One character in two bytes, so Repeat(A, 7) is seven characters in fourteen bytes.
const std::string A = "\x82\xA0";

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Frames until GetActive reads 0 after SetText, as the script counts them.
TEST_F(NovelRun, TheRevealTakesItsFramesAtEachSpeed) {
    struct Case {
        int32_t speed;
        std::string text;
        // The number of one-frame waits the script makes before GetActive first reads 0.
        int32_t frames;
    };
    // With speed 3, characters one and two start in frame 1 and are fixed in frame 4, three and
    // four run from 4 to 7, and a fifth from 7 to 10. An empty text still needs one update before
    // it reads as finished.
    const Case cases[] = {
        {0, Repeat(A, 63), 0},
        // A character starts every 12 frames and takes 60: the seventh starts
        // in frame 73 and is fixed in frame 133.
        {60, Repeat(A, 7), 133},
        {1, Repeat(A, 7), 1},
        // Two slots both starting in frame 1, each character taking 3 frames.
        {3, Repeat(A, 4), 7},
        {3, Repeat(A, 5), 10},
        {10, "", 1},
    };
    OpenScreen();
    // One object serves all the cases. A case begins only after the one before has read inactive,
    // so no reveal runs into the next.
    const int32_t novel = Make(kNovelClass);
    const Operand frame = ScriptBuilder::Var(frame_);
    int label = 0;
    for (const Case& c : cases) {
        // The C++ loop lays the cases out one after another in a single script, so each needs
        // label names of its own. The first initializer raises the count and the second uses the
        // raised value: wait1 with next1, then wait2 with next2.
        const std::string wait = "wait" + std::to_string(++label), next = "next" + std::to_string(label);
        s_.Do(Call(novel, kSetDrawSpeed, {Int(c.speed)}));
        s_.Do(Call(novel, kSetText, {s_.Str(c.text)}));
        // The script's counter is shared by all the cases and has to start again from 0 for each.
        s_.Set(frame, Int(0));
        s_.Label(wait);
        // GetActive is asked before the first wait. With the wait in front, the case of speed 0
        // could not report 0 frames.
        s_.If(s_.Expr(op::Equal, Call(novel, kGetActive), Int(0)));
        SendNumber(frame);
        s_.Goto(next);
        s_.EndIf();
        s_.Wait(Int(1));
        s_.AddTo(frame, Int(1));
        s_.Goto(wait);
        s_.Label(next);
    }
    RunResult r = Play();
    std::vector<std::string> expected;
    // SendNumber sends decimal text, so the expected counts are made into strings too, in the
    // order of the cases.
    for (const Case& c : cases) expected.push_back(std::to_string(c.frames));
    EXPECT_EQ(r.sent, expected) << ::testing::PrintToString(r.messages) << r.errors;
}

TEST_F(NovelRun, HideFreezesTheRevealAndAMoveEndsItsNextUpdate) {
    OpenScreen();
    const int32_t novel = Make(kNovelClass);
    s_.Do(Call(novel, kSetText, {s_.Str(Repeat(A, 2))}));
    // Two characters at speed 60 end in frame 73; hidden for 100 frames of it.
    RunFrames(300, [&] {
        // These lambdas run once, while the script is being built. At wraps their statements in a
        // script condition on the frame counter, and it is that condition which is tested in every
        // frame of the run.
        At(10, [&] { s_.Do(Call(novel, kHide)); });
        At(110, [&] { s_.Do(Call(novel, kShow)); });
        // The 100 hidden frames put the end off from 73 to 173, so 172 is the last frame that
        // reads active and 173 the first that does not.
        At(172, [&] { SendNumber(Call(novel, kGetActive)); });
        At(173, [&] { SendNumber(Call(novel, kGetActive)); });
        // A configuration with 0 frames: active until the next update.
        At(200, [&] {
            s_.Do(Call(novel, kConfigDirect, {s_.Str("NovelBackType 1\nNovelLeft 10"), Int(0)}));
            // Read in the same slice as the configuration, with no wait between them, hence still
            // 1. One frame later the update has ended it.
            SendNumber(Call(novel, kGetActive));
        });
        At(201, [&] { SendNumber(Call(novel, kGetActive)); });
    });
    RunResult r = Play();
    EXPECT_EQ(r.sent, (std::vector<std::string>{"1", "0", "1", "0"}));
}

// 36 x 24 in nine 12 x 8 parts of their own colours, and a waiting mark of
// four 64 x 64 cells.
uint32_t Parts(int x, int y) {
    const uint32_t colours[9] = {kRed, kGreen, kBlue, 0xFFFFFF00u, kWhite, 0xFF00FFFFu, 0xFFFF00FFu,
                                 0xFF808080u, 0xFF804000u};
    // Row times three plus column: (13, 9) gives 1 * 3 + 1 = 4, the white middle part. Points
    // outside 36 x 24 would index past the nine colours.
    return colours[(y / 8) * 3 + x / 12];
}
uint32_t WaitCells(int x, int) {
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
    return colours[x / 64];
}

// The parameter is the renderer's name, which each test hands to Play and also uses to choose its
// tolerance.
class NovelRunPixels : public NovelRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(NovelRunPixels, TheBoxMovesInAndTheWaitingMarkCycles) {
    game_.Write("dat/Img/frame.png", MakePng(36, 24, Parts));
    game_.Write("dat/Img/wait.png", MakePng(256, 64, WaitCells));
    // Only the top and bottom differ between start and end, so the box moves straight down by 300
    // pixels in the 30 frames given to kConfig.
    game_.Write("dat/ini/box.ini",
                "# the box comes down from the top\r\n"
                "NovelBackType=1\r\nNovelBackImage=frame.png\r\nNovelWaitImage=wait.png\r\n"
                "NovelLeft=100\r\nNovelRight=500\r\nNovelTop=300\r\nNovelBottom=420\r\n"
                "NovelStartLeft=100\r\nNovelStartRight=500\r\nNovelStartTop=0\r\nNovelStartBottom=120\r\n");
    OpenScreen();
    const int32_t novel = Make(kNovelClass);
    s_.Do(Call(novel, kConfig, {s_.Str("box.ini"), Int(30)}));
    // The mark's cell lies at (436, 356) .. (500, 420).
    RunFrames(150, [&] {
        // At frame 15 of 30 the box's top is at 300 * 15 / 30 = 150. The frame's 8-pixel edge lies
        // outside the box, from 142 to 150, so y = 144 hits the green top part and y = 140 the
        // black above it.
        At(15, [&] {
            SendNumber(Pixel(300, 150 - 8 + 2));  // the top edge, half way down
            SendNumber(Pixel(300, 150 - 8 - 2));
            SendNumber(Call(novel, kGetActive));
        });
        At(30, [&] { SendNumber(Call(novel, kGetActive)); });
        // The move's last update was frame 30; the mark's count starts after it.
        At(31, [&] { SendNumber(Pixel(440, 360)); });
        // The first cell still shows in frame 74 and the second in frame 75, 45 updates after the
        // move's last one. Frame 121 is 91 updates after it, past twice 45, so the third cell,
        // blue, is expected there.
        At(74, [&] { SendNumber(Pixel(440, 360)); });
        At(75, [&] { SendNumber(Pixel(440, 360)); });
        At(121, [&] {
            SendNumber(Pixel(440, 360));
            // Six pixels left of and above the box's corner at (100, 300), so on the frame's red
            // corner part.
            SendNumber(Pixel(94, 294));   // the top-left corner
            SendNumber(Pixel(300, 360));  // the middle
        });
    });
    RunResult r = Play(GetParam());
    // An assertion rather than an expectation, because the indexes up to 9 below would run past
    // the end of a shorter list.
    ASSERT_EQ(r.sent.size(), 10u) << ::testing::PrintToString(r.messages);
    const std::vector<uint32_t> pixels = Numbers(r);
    // The allowance is for colours only; the GetActive values are compared exactly.
    const int tolerance = std::string(GetParam()) == "opengl" ? 0 : 3;
    EXPECT_TRUE(Near(kGreen, pixels[0], tolerance));
    EXPECT_TRUE(Near(kBlack, pixels[1], tolerance));
    EXPECT_EQ(pixels[2], 1u);
    EXPECT_EQ(pixels[3], 0u);
    EXPECT_TRUE(Near(kRed, pixels[4], tolerance));
    EXPECT_TRUE(Near(kRed, pixels[5], tolerance));
    EXPECT_TRUE(Near(kGreen, pixels[6], tolerance));
    EXPECT_TRUE(Near(kBlue, pixels[7], tolerance));
    EXPECT_TRUE(Near(kRed, pixels[8], tolerance));
    EXPECT_TRUE(Near(kWhite, pixels[9], tolerance));
}

TEST_P(NovelRunPixels, AnImageSlidesOverTheOneItReplaces) {
    game_.Write("dat/Img/red.png", MakePng(40, 40, Solid(kRed)));
    game_.Write("dat/Img/blue.png", MakePng(40, 40, Solid(kBlue)));
    OpenScreen();
    const int32_t image = Make(kImageClass);
    s_.Do(Call(image, kConfigDirect, {s_.Str("ImageName red.png\nImageAlpha 255\nImageDrawY 100"), Int(0)}));
    RunFrames(40, [&] {
        At(5, [&] {
            // The new picture and its move are given in one slice, without a wait between them.
            // The 20 frames count from frame 5, so frame 15 is half way, with x = 100 * 10 / 20 =
            // 50, and frame 25 is the end.
            s_.Do(Call(image, kSetImage, {s_.Str("blue.png")}));
            s_.Do(Call(image, kConfigDirect,
                       {s_.Str("ImageStartDrawX 0\nImageDrawX 100\nImageStartDrawY 100\n"
                               "ImageStartAlpha 0\nImageAlpha 255"),
                        Int(20)}));
        });
        At(15, [&] {
            SendNumber(Pixel(55, 110));   // the new picture at 50, half faded in
            SendNumber(Pixel(155, 110));  // the old one at 150, half faded out
            // Just left of the new picture's edge at 50, where nothing may be left of the old one.
            SendNumber(Pixel(45, 110));
        });
        At(25, [&] {
            SendNumber(Pixel(105, 110));
            // Where the old picture would stand at the end, 100 pixels right of the new one as it
            // was half way. It must have faded out completely.
            SendNumber(Pixel(205, 110));
        });
    });
    RunResult r = Play(GetParam());
    ASSERT_EQ(r.sent.size(), 5u) << ::testing::PrintToString(r.messages);
    const std::vector<uint32_t> pixels = Numbers(r);
    const int tolerance = std::string(GetParam()) == "opengl" ? 0 : 3;
    // Half way over black, blue comes to 127 and red to 128, which together make the full 255.
    // OpenGL has to meet both values exactly.
    EXPECT_TRUE(Near(0xFF00007Fu, pixels[0], tolerance));
    EXPECT_TRUE(Near(0xFF800000u, pixels[1], tolerance));
    EXPECT_TRUE(Near(kBlack, pixels[2], tolerance));
    EXPECT_TRUE(Near(kBlue, pixels[3], tolerance));
    EXPECT_TRUE(Near(kBlack, pixels[4], tolerance));
}

INSTANTIATE_TEST_SUITE_P(Renderers, NovelRunPixels, ::testing::Values("opengl", "software"));

TEST_F(NovelRun, WithoutGraphicsTheBoxSaysSoAndKeepsCounting) {
    OpenScreen(false);
    const int32_t novel = Make(kNovelClass);
    const int32_t image = Make(kImageClass);
    // No x.png is written for this run. The messages counted below are all accounted for by the
    // render targets, so the absent picture must not add one.
    s_.Do(Call(novel, kConfigDirect, {s_.Str("NovelBackImage x.png\nNovelFontSize 40"), Int(0)}));
    s_.Do(Call(novel, kSetText, {s_.Str(A)}));
    s_.Do(Call(image, kSetImage, {s_.Str("x.png")}));
    s_.Do(Call(image, kSetAlpha, {Int(255), Int(3)}));
    RunFrames(80, [&] {
        At(3, [&] { SendNumber(Call(image, kGetActive)); });
        // A single character starts in frame 1 and is fixed in frame 61, the same count as with
        // graphics.
        At(60, [&] { SendNumber(Call(novel, kGetActive)); });
        At(61, [&] { SendNumber(Call(novel, kGetActive)); });
    });
    RunResult r = Play();
    EXPECT_EQ(r.sent, (std::vector<std::string>{"0", "1", "0"}));
    // The page and the five slot targets.
    ASSERT_EQ(r.messages.size(), 6u);
    for (const std::string& m : r.messages) EXPECT_EQ(m, "[致命的なエラーが発生しました。] QuenbyNovel");
}

TEST_F(NovelRun, DamagedAndMissingSettingsTextsAreReadWithoutHarm) {
    std::string damaged = "NovelBackType\x82\nNovelLeft=\r\r\n\x81=,=\nNovelBackColor 0xZZ\n";
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. The 13 bytes are that zero, the ten characters, the line feed and the literal's
    // own closing zero.
    damaged += std::string("\0NovelTop 5\n", 13);
    // A line of 5000 bytes, a key of 3000 characters, a line with only an equals sign, and a last
    // line that stops after the first byte of a two-byte character.
    damaged += std::string(5000, '\xFC') + "\n" + std::string(3000, 'k') + " 1\n=\n\x95";
    game_.Write("dat/ini/bad.ini", damaged);
    game_.Write("dat/ini/empty.ini", "");
    OpenScreen();
    const int32_t novel = Make(kNovelClass);
    const int32_t image = Make(kImageClass);
    s_.Do(Call(novel, kConfig, {s_.Str("bad.ini"), Int(5)}));
    s_.Do(Call(novel, kConfig, {s_.Str("empty.ini"), Int(5)}));
    s_.Do(Call(novel, kConfig, {s_.Str("missing.ini"), Int(5)}));
    s_.Do(Call(novel, kConfig));
    s_.Do(Call(image, kConfig, {s_.Str("bad.ini"), Int(2)}));
    // An odd number of lead bytes, so the last has no partner, and the frame count is left out.
    s_.Do(Call(novel, kConfigDirect, {s_.Str(std::string(255, '\x82'))}));
    // Values out of all measure.
    s_.Do(Call(novel, kConfigDirect,
               {s_.Str("NovelBackType 1\nNovelLeft -2147483648\nNovelRight 2147483647\nNovelTop 2147483647\n"
                       "NovelFontSize 2147483647\nNovelStartBottom -2147483648"),
                Int(3)}));
    // The backslash breaks the line, so this asks for a hundred rows of one character each.
    s_.Do(Call(novel, kSetText, {s_.Str(Repeat(A + "\\", 100))}));
    s_.Do(Call(novel, kFinish));
    // The distance between the two x values is 4294967295, more than a signed 32-bit number holds.
    // The move still has to last its 2 frames: active in frame 1, finished in frame 2.
    s_.Do(Call(image, kConfigDirect,
               {s_.Str("ImageDrawX 2147483647\nImageStartDrawX -2147483648\nImageAlpha -2147483648"), Int(2)}));
    s_.Do(Call(novel, kConfigDirect, {s_.Str("NovelBackType 0"), Int(0)}));
    s_.Do(Call(novel, kSetText, {s_.Str(A + "x")}));
    RunFrames(80, [&] {
        At(1, [&] { SendNumber(Call(image, kGetActive)); });
        At(2, [&] { SendNumber(Call(image, kGetActive)); });
        At(3, [&] { s_.Do(Call(image, kSetImage, {s_.Str("missing.png")})); });
        At(80, [&] { SendNumber(Call(novel, kGetActive)); });
    });
    RunResult r = Play();
    EXPECT_EQ(r.sent, (std::vector<std::string>{"1", "0", "0"}));
    // Missing files and unreadable values must pass silently, unlike the missing graphics object
    // in the test before.
    EXPECT_TRUE(r.messages.empty()) << ::testing::PrintToString(r.messages);
}

}  // namespace
}  // namespace rv::test
