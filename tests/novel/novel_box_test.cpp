// The text box as it looks on each renderer: the three back types, the
// nine-part frame, the box's move, the waiting mark, Hide and Show.
#include <algorithm>

#include "novel/method_ids.h"
#include "tests/novel/novel_fixture.h"

namespace rv::test {
namespace {

using namespace rv::novel;

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kWhite = 0xFFFFFFFFu;

using NovelBox = NovelPixelTest;

TEST_P(NovelBox, BackTypesFillTheScreenTheBoxOrNothing) {
    OpenScreen();
    ScriptObject* novel = CreateNovel(kNovelClass);
    // The default: the whole screen in 0xCCFFFFFF.
    Frame();
    EXPECT_TRUE(PixelNear(5, 5, Over(kWhite, 0xCC)));
    EXPECT_TRUE(PixelNear(630, 470, Over(kWhite, 0xCC)));

    Call(*novel, kConfigDirect,
         {Str("NovelBackType 1\nNovelBackColor 0x80FF0000\n"
              "NovelLeft 100\nNovelTop 100\nNovelRight 300\nNovelBottom 200"),
          Int(0)});
    Frame();
    SaveBackBuffer(std::string("box_colour_") + Renderer().renderer);
    // The frame rectangle grown by 8 on every side.
    EXPECT_TRUE(PixelNear(92, 92, Over(kRed, 0x80)));
    EXPECT_TRUE(PixelNear(307, 207, Over(kRed, 0x80)));
    EXPECT_TRUE(PixelNear(91, 150, kBlack));
    EXPECT_TRUE(PixelNear(308, 150, kBlack));
    EXPECT_TRUE(PixelNear(200, 91, kBlack));
    EXPECT_TRUE(PixelNear(200, 208, kBlack));

    Call(*novel, kConfigDirect, {Str("NovelBackType 2"), Int(0)});
    Frame();
    EXPECT_TRUE(PixelNear(5, 5, kBlack));
    EXPECT_TRUE(PixelNear(200, 150, kBlack));
}

// 36 x 24 in nine 12 x 8 parts, each of its own colour.
uint32_t Parts(int x, int y) {
    const uint32_t colours[9] = {kRed,   kGreen,       kBlue,       0xFFFFFF00u, kWhite,
                                 0xFF00FFFFu, 0xFFFF00FFu, 0xFF808080u, 0xFF804000u};
    return colours[(y / 8) * 3 + x / 12];
}

TEST_P(NovelBox, ANinePartFramePictureKeepsItsCorners) {
    OpenScreen();
    WritePicture("frame.png", MakePng(36, 24, Parts));
    ScriptObject* novel = CreateNovel(kNovelClass);
    Call(*novel, kConfigDirect,
         {Str("NovelBackType=1\nNovelBackImage=frame.png\n"
              "NovelLeft=100\nNovelTop=100\nNovelRight=300\nNovelBottom=200"),
          Int(1)});
    Frame();
    SaveBackBuffer(std::string("box_frame_") + Renderer().renderer);
    // Outer box 92..308 x 92..208; corners of 12 x 8, edges and middle stretched.
    struct Probe {
        int x, y;
        int part;
    };
    const Probe probes[] = {
        {94, 94, 0},  {97, 95, 0},   {200, 95, 1},  {306, 94, 2},  {95, 150, 3}, {200, 150, 4},
        {306, 150, 5}, {94, 206, 6}, {200, 205, 7}, {306, 206, 8},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(PixelNear(p.x, p.y, Parts((p.part % 3) * 12 + 5, (p.part / 3) * 8 + 3))) << p.x << "," << p.y;
    // Where the corner ends: 12 pixels right of the box's left edge.
    EXPECT_TRUE(PixelNear(102, 93, kRed));
    EXPECT_TRUE(PixelNear(120, 93, kGreen));
    EXPECT_TRUE(PixelNear(91, 150, kBlack));
}

TEST_P(NovelBox, TheBoxMovesOverTheConfiguredFrames) {
    OpenScreen();
    ScriptObject* novel = CreateNovel(kNovelClass);
    Call(*novel, kConfigDirect,
         {Str("NovelBackType 1\nNovelBackColor FF0000FF\nNovelLeft 100\nNovelTop 100\nNovelRight 200\n"
              "NovelBottom 200"),
          Int(0)});
    Frame();
    EXPECT_EQ(IntOf(*novel, kGetActive), 0);
    // From (100, 100, 200, 200) to (300, 100, 400, 200) over 10 frames: the
    // left side starts where the box was, the right side where it was told.
    Call(*novel, kConfigDirect, {Str("NovelLeft 300\nNovelRight 400\nNovelStartRight 200"), Int(10)});
    EXPECT_EQ(IntOf(*novel, kGetActive), 1);
    Frames(5);
    // Half way: 200 - 8 .. 300 + 8.
    EXPECT_TRUE(PixelNear(192, 150, kBlue));
    EXPECT_TRUE(PixelNear(307, 150, kBlue));
    EXPECT_TRUE(PixelNear(191, 150, kBlack));
    EXPECT_TRUE(PixelNear(308, 150, kBlack));
    EXPECT_EQ(IntOf(*novel, kGetActive), 1);
    Frames(5);
    EXPECT_TRUE(PixelNear(292, 150, kBlue));
    EXPECT_TRUE(PixelNear(291, 150, kBlack));
    EXPECT_EQ(IntOf(*novel, kGetActive), 0);

    // Finish ends a move on the next update.
    Call(*novel, kConfigDirect, {Str("NovelLeft 100\nNovelRight 200"), Int(100)});
    Frames(1);
    Call(*novel, kFinish);
    EXPECT_EQ(IntOf(*novel, kGetActive), 1);
    Frame();
    EXPECT_EQ(IntOf(*novel, kGetActive), 0);
    EXPECT_TRUE(PixelNear(92, 150, kBlue));
    EXPECT_TRUE(PixelNear(208, 150, kBlack));
}

TEST_P(NovelBox, ConfigWithNoFramesReachesItsTargetInTheNextUpdate) {
    OpenScreen();
    WriteSettings("box.ini", "NovelBackType 1\r\nNovelBackColor 0xFF00FF00\r\nNovelLeft 50\r\nNovelRight 150\r\n"
                             "NovelTop 50\r\nNovelBottom 150\r\n");
    for (Args frames : {Args{Str("box.ini"), Int(0)}, Args{Str("box.ini"), Int(1)}, Args{Str("box.ini")}}) {
        ScriptObject* novel = CreateNovel(kNovelClass);
        Call(*novel, kConfig, frames);
        EXPECT_EQ(IntOf(*novel, kGetActive), 1);
        Frame();
        EXPECT_EQ(IntOf(*novel, kGetActive), 0);
        EXPECT_TRUE(PixelNear(42, 100, kGreen));
        EXPECT_TRUE(PixelNear(157, 157, kGreen));
        Delete(novel);
    }
}

// 256 x 64: four 64 x 64 cells of their own colours.
uint32_t WaitCells(int x, int) {
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
    return colours[x / 64];
}

TEST_P(NovelBox, TheWaitingMarkCyclesItsFourCells) {
    OpenScreen();
    WritePicture("wait.png", MakePng(256, 64, WaitCells));
    ScriptObject* novel = CreateNovel(kNovelClass);
    Call(*novel, kConfigDirect, {Str("NovelBackType 2\nNovelWaitImage wait.png"), Int(0)});
    // At the lower right of the text rectangle (32, 32, 608, 448).
    const int x = 608 - 64 + 10, y = 448 - 64 + 10;
    struct Step {
        int frames;  // run before looking
        uint32_t colour;
    };
    const Step steps[] = {{1, kRed}, {43, kRed}, {1, kGreen}, {45, kBlue}, {44, kBlue}, {1, kWhite}, {44, kWhite},
                          {1, kRed}};
    int frame = 0;
    for (const Step& s : steps) {
        Frames(s.frames);
        frame += s.frames;
        EXPECT_TRUE(PixelNear(x, y, s.colour)) << "frame " << frame;
    }
    EXPECT_TRUE(PixelNear(608 - 65, y, kBlack));

    // A new text starts the cycle again, once it is out.
    Frames(50);
    EXPECT_TRUE(PixelNear(x, y, kGreen));
    Call(*novel, kSetDrawSpeed, {Int(0)});
    Call(*novel, kSetText, {Str("\x82\xA0")});
    Frame();
    EXPECT_TRUE(PixelNear(x, y, kRed));
}

TEST_P(NovelBox, HideFreezesAndDrawsNothing) {
    OpenScreen();
    WritePicture("wait.png", MakePng(256, 64, WaitCells));
    ScriptObject* novel = CreateNovel(kNovelClass);
    Call(*novel, kConfigDirect,
         {Str("NovelBackType 1\nNovelBackColor FFFF0000\nNovelWaitImage wait.png\nNovelLeft 0\nNovelTop 0\n"
              "NovelRight 100\nNovelBottom 100"),
          Int(0)});
    Frames(40);
    Call(*novel, kHide);
    Frames(100);
    EXPECT_TRUE(PixelNear(50, 50, kBlack));
    EXPECT_TRUE(PixelNear(100 - 64 + 10, 100 - 64 + 10, kBlack));
    Call(*novel, kShow);
    Frames(5);
    // The first of 45 updates was the box's move (to its place at once).
    EXPECT_TRUE(PixelNear(50, 30, kRed));
    EXPECT_TRUE(PixelNear(100 - 64 + 10, 100 - 64 + 10, kRed));
    Frame();
    EXPECT_TRUE(PixelNear(100 - 64 + 10, 100 - 64 + 10, kGreen));
}

TEST_P(NovelBox, PicturesThatCannotBeLoadedLeaveTheColourPaths) {
    OpenScreen();
    folder_.Write("dat/Img/broken.png", std::string("\x89PNG\r\n\x1a\n garbage"));
    ScriptObject* novel = CreateNovel(kNovelClass);
    for (const char* picture : {"missing.png", "broken.png", "frame.jpg"}) {
        Call(*novel, kConfigDirect,
             {Str(std::string("NovelBackType 1\nNovelBackColor FF00FF00\nNovelLeft 100\nNovelTop 100\n"
                              "NovelRight 200\nNovelBottom 200\nNovelBackImage ") +
                  picture + "\nNovelWaitImage " + picture + "\nNovelForeImage " + picture),
              Int(0)});
        Frame();
        EXPECT_TRUE(PixelNear(150, 150, kGreen)) << picture;
        EXPECT_TRUE(PixelNear(200 - 64 + 10, 200 - 64 + 10, kGreen)) << picture;  // no waiting mark
    }
}

TEST_P(NovelBox, DeletedBoxesGiveTheirTargetsBack) {
    OpenScreen(320, 240);
    // Six targets a box from a pool of 16: without handing them back the
    // third box would find none.
    for (int i = 0; i < 8; ++i) {
        ScriptObject* novel = CreateNovel(kNovelClass);
        Frame();
        Delete(novel);
    }
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    CreateNovel(kNovelClass);
    Frame();
    EXPECT_TRUE(PixelNear(5, 5, Over(kWhite, 0xCC)));
}

TEST_P(NovelBox, InFullScreenTheBoxIsScaledWithTheGame) {
    OpenScreen();
    WritePicture("frame.png", MakePng(36, 24, Parts));
    ScriptObject* novel = CreateNovel(kNovelClass);
    Call(*novel, kConfigDirect,
         {Str("NovelBackType 1\nNovelBackImage frame.png\nNovelLeft 100\nNovelTop 100\nNovelRight 300\n"
              "NovelBottom 200"),
          Int(0)});
    Frame();
    service_->ChangeScreenMode(false, 0);
    Frame();
    DeviceSurface* back = service_->GetBackBuffer();
    ASSERT_NE(back, nullptr);
    // The game letterboxed in the back buffer: (x, y) of the game is shown at
    // (left + x * scale, top + y * scale).
    const float scale = std::min(back->GetWidth() / 640.0f, back->GetHeight() / 480.0f);
    const float left = (back->GetWidth() - 640 * scale) / 2, top = (back->GetHeight() - 480 * scale) / 2;
    std::vector<uint32_t> pixels = BackBuffer();
    auto at = [&](float x, float y) { return PixelAt(pixels, int(left + x * scale), int(top + y * scale)); };
    SaveBackBuffer(std::string("box_full_screen_") + Renderer().renderer);
    EXPECT_TRUE(Near(kRed, at(94, 94), Tolerance()));
    EXPECT_TRUE(Near(kWhite, at(200, 150), Tolerance()));
    EXPECT_TRUE(Near(0xFF804000u, at(306, 206), Tolerance()));
    EXPECT_TRUE(Near(kBlack, at(90, 150), 0));
    EXPECT_TRUE(Near(kBlack, at(310, 150), 0));

    // The whole-screen colour covers the game's part of the back buffer.
    Call(*novel, kConfigDirect, {Str("NovelBackType 0\nNovelBackColor FF0000FF"), Int(0)});
    Frame();
    pixels = BackBuffer();
    EXPECT_TRUE(Near(kBlue, at(1, 1), Tolerance()));
    EXPECT_TRUE(Near(kBlue, at(638, 478), Tolerance()));
}

INSTANTIATE_TEST_SUITE_P(Renderers, NovelBox, ::testing::ValuesIn(kRenderers), RendererName);

}  // namespace
}  // namespace rv::test
