// QNIMAGE (and QNFLASH with picture names) on each renderer: opacity,
// transitions with an outgoing picture, settings texts and picture changes.
#include "novel/method_ids.h"
#include "tests/novel/novel_fixture.h"

namespace rv::test {
namespace {

using namespace rv::novel;

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

class NovelImagePixels : public NovelPixelTest {
protected:
    void SetUp() override {
        NovelPixelTest::SetUp();
        OpenScreen(320, 240);
        WritePicture("red.png", MakePng(20, 20, Solid(kRed)));
        WritePicture("blue.png", MakePng(20, 20, Solid(kBlue)));
    }
};

TEST_P(NovelImagePixels, OpacityUsesTheLowEightBitsOfAlpha) {
    ScriptObject* image = CreateNovel(kImageClass);
    Call(*image, kSetImage, {Str("red.png")});
    Frame();
    // No alpha given: fully transparent.
    EXPECT_TRUE(PixelNear(5, 5, kBlack));
    struct Case {
        int32_t alpha;
        uint32_t expected;
    };
    for (Case c : {Case{255, kRed}, Case{256, kBlack}, Case{-1, kRed}, Case{128, Over(kRed, 128)},
                   Case{0x17F, Over(kRed, 0x7F)}}) {
        Call(*image, kSetAlpha, {Int(c.alpha), Int(0)});
        Frame();
        EXPECT_TRUE(PixelNear(5, 5, c.expected)) << c.alpha;
    }
}

TEST_P(NovelImagePixels, TheOutgoingPictureIsPushedOnAndFadedOut) {
    ScriptObject* image = CreateNovel(kImageClass);
    Call(*image, kConfigDirect, {Str("ImageName red.png\nImageAlpha 255"), Int(0)});
    Frame();
    EXPECT_TRUE(PixelNear(5, 5, kRed));
    // A move from (0, 0) to (100, 0) with a picture change: the new picture
    // fades in from (0, 0) to (100, 0), the old one out from (100, 0) to (200, 0).
    Call(*image, kSetImage, {Str("blue.png")});
    Call(*image, kConfigDirect, {Str("ImageStartDrawX 0\nImageDrawX 100\nImageStartAlpha 0\nImageAlpha 255"), Int(10)});
    Frame();
    EXPECT_TRUE(PixelNear(15, 5, Over(kBlue, 25)));
    EXPECT_TRUE(PixelNear(115, 5, Over(kRed, 230)));
    EXPECT_EQ(IntOf(*image, kGetActive), 1);
    Frames(4);
    SaveBackBuffer(std::string("image_half_") + Renderer().renderer);
    EXPECT_TRUE(PixelNear(55, 5, Over(kBlue, 127)));
    EXPECT_TRUE(PixelNear(49, 5, kBlack));
    EXPECT_TRUE(PixelNear(155, 5, Over(kRed, 128)));
    EXPECT_TRUE(PixelNear(149, 5, kBlack));
    Frames(5);
    EXPECT_EQ(IntOf(*image, kGetActive), 0);
    EXPECT_TRUE(PixelNear(105, 5, kBlue));
    EXPECT_TRUE(PixelNear(205, 5, kBlack));

    // SetAlpha with frames runs the move again from its start.
    Call(*image, kSetAlpha, {Int(255), Int(10)});
    Frames(5);
    EXPECT_TRUE(PixelNear(55, 5, kBlue));
    EXPECT_TRUE(PixelNear(105, 5, kBlack));
    // Finish puts everything at its target in the next update.
    Call(*image, kFinish);
    Frame();
    EXPECT_EQ(IntOf(*image, kGetActive), 0);
    EXPECT_TRUE(PixelNear(105, 5, kBlue));
    EXPECT_TRUE(PixelNear(55, 5, kBlack));
}

TEST_P(NovelImagePixels, ASettingsFileAndAnOutgoingPictureOfItsOwn) {
    folder_.Write("dat/ini/in.ini", "# comes in from the right\nImageName=blue.png\nImageBack=red.png\n"
                                    "ImageStartDrawX=200\nImageDrawX=100\nImageDrawY=50\nImageStartDrawY=50\n"
                                    "ImageAlpha=255\n");
    ScriptObject* image = CreateNovel(kImageClass);
    Call(*image, kConfig, {Str("in.ini"), Int(2)});
    Frame();
    // Half way: the new picture at (150, 50), the outgoing one at 150 - 100
    // = 50; the start alpha was the object's 0, so both are half faded.
    EXPECT_TRUE(PixelNear(155, 55, Over(kBlue, 127)));
    EXPECT_TRUE(PixelNear(55, 55, Over(kRed, 128)));
    Frame();
    EXPECT_TRUE(PixelNear(105, 55, kBlue));
    EXPECT_TRUE(PixelNear(155, 55, kBlack));
    EXPECT_EQ(IntOf(*image, kGetActive), 0);

    // A missing file still starts a transition of the given length.
    Call(*image, kConfig, {Str("missing.ini"), Int(3)});
    EXPECT_EQ(IntOf(*image, kGetActive), 1);
    Frames(3);
    EXPECT_EQ(IntOf(*image, kGetActive), 0);
}

TEST_P(NovelImagePixels, NullInAnyCaseRemovesThePicture) {
    for (const char* null : {"NULL", "null", "NuLl"}) {
        ScriptObject* image = CreateNovel(kImageClass);
        Call(*image, kSetImage, {Str("red.png")});
        Call(*image, kSetAlpha, {Int(255), Int(0)});
        Frame();
        EXPECT_TRUE(PixelNear(5, 5, kRed));
        Call(*image, kSetImage, {Str(null)});
        Frame();
        EXPECT_TRUE(PixelNear(5, 5, kBlack)) << null;
        Delete(image);
    }
}

TEST_P(NovelImagePixels, StillObjectsIgnoreFinishAndHiddenOnesFreeze) {
    ScriptObject* image = CreateNovel(kImageClass);
    Call(*image, kConfigDirect, {Str("ImageName red.png\nImageAlpha 255\nImageDrawX 40"), Int(0)});
    Frame();
    Call(*image, kFinish);
    EXPECT_EQ(IntOf(*image, kGetActive), 0);
    Frame();
    EXPECT_TRUE(PixelNear(45, 5, kRed));

    Call(*image, kConfigDirect, {Str("ImageDrawX 140"), Int(4)});
    Frame();
    Call(*image, kHide);
    Frames(10);
    EXPECT_TRUE(PixelNear(75, 5, kBlack));
    EXPECT_EQ(IntOf(*image, kGetActive), 1);
    Call(*image, kShow);
    Frame();
    // Two of four steps: 40 + 50, and the fade from 0 to 255 of the last
    // transition runs again.
    EXPECT_TRUE(PixelNear(95, 5, Over(kRed, 127)));
    EXPECT_TRUE(PixelNear(89, 5, kBlack));
}

TEST_P(NovelImagePixels, TheMovieClassBehavesAsAnImage) {
    ScriptObject* movie = CreateNovel(kMovieClass);
    Call(*movie, kSetImage, {Str("blue.png")});
    Call(*movie, kSetAlpha, {Int(255), Int(0)});
    EXPECT_EQ(IntOf(*movie, kPlayMove), 0);
    EXPECT_EQ(IntOf(*movie, kStopMove), 0);
    Frame();
    EXPECT_TRUE(PixelNear(5, 5, kBlue));
}

TEST_P(NovelImagePixels, PicturesAreHandedBackWhenLetGo) {
    // 40 pictures of their own through a pool of 32, each let go in turn.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        WritePicture(name, MakePng(8, 8, Solid(i % 2 ? kRed : kBlue)));
        ScriptObject* image = CreateNovel(kImageClass);
        Call(*image, kConfigDirect, {Str("ImageAlpha 255\nImageName " + name), Int(0)});
        Frame();
        ASSERT_TRUE(PixelNear(2, 2, i % 2 ? kRed : kBlue)) << name;
        if (i % 3 == 0) {
            Call(*image, kSetImage, {Str("NULL")});
            Frame();
        }
        Delete(image);
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, NovelImagePixels, ::testing::ValuesIn(kRenderers), RendererName);

}  // namespace
}  // namespace rv::test
