// What open pages put on the back buffer, on the GL reference renderer (exact)
// and the software renderer (within its tolerance): the draw types through a
// transition, the hover cell of an Action, a picture at the cursor, turning
// pictures, and texts and lists when fonts are there.
#include <string>
#include <vector>

#include "tests/layout/layout_fixture.h"

namespace rv::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u,
                   kWhite = 0xFFFFFFFFu;

class LayoutPixels : public LayoutTestBase, public ::testing::WithParamInterface<RendererCase> {
protected:
    RendererCase Renderer() const override { return GetParam(); }
    int Tolerance() const { return GetParam().tolerance; }

    void SetUp() override {
        LayoutTestBase::SetUp();
        WriteSolid("red.png", 20, 20, kRed);
        // Cell 0 red, cell 1 green.
        WritePicture("cells.png", MakePng(40, 20, [](int x, int) { return x < 20 ? kRed : kGreen; }));
    }
    // Each (x, y) of `points` has `colour`.
    void ExpectPixels(const std::vector<std::pair<int, int>>& points, uint32_t colour, int extra = 0) {
        const std::vector<uint32_t> pixels = BackBuffer();
        for (auto [x, y] : points)
            EXPECT_TRUE(Near(colour, PixelAt(pixels, x, y), Tolerance() + extra)) << "at " << x << "," << y;
    }
};

TEST_P(LayoutPixels, DrawTypesThroughTheTransition) {
    WriteLayout("t.txt",
                "1\n#Frame 4\n"
                "Image red.png 0 10 10\nImage red.png 1 50 10\nImage red.png 2 90 10\n"
                "Image red.png 3 130 10\nImage red.png 4 170 10\nImage red.png 5 210 10\nImage red.png 9 250 10\n");
    NewPanefold().OpenPage(1);
    Steps(2);  // half way: r = 0.5
    SaveBackBuffer(std::string("layout_half_") + Renderer().renderer);
    ExpectPixels({{10, 10}, {29, 29}, {60, 20}, {55, 15}, {64, 24}, {95, 15}, {104, 24}, {250, 10}, {269, 29}}, kRed);
    ExpectPixels({{9, 10}, {54, 15}, {65, 24}, {50, 10}, {94, 15}, {105, 25}, {215, 20}, {249, 10}}, kBlack);
    // Fades at 127 of 255.
    ExpectPixels({{130, 10}, {149, 29}, {170, 10}, {189, 29}}, 0xFF7F0000u, 1);

    Steps(2);  // complete
    SaveBackBuffer(std::string("layout_full_") + Renderer().renderer);
    ExpectPixels({{10, 10}, {50, 10}, {69, 29}, {130, 10}, {149, 29}}, kRed);
    ExpectPixels({{95, 15}, {100, 20}, {170, 10}, {189, 29}, {215, 20}}, kBlack);
}

TEST_P(LayoutPixels, HoverCellsAndPicturesAtTheCursor) {
    WriteLayout("t.txt", "1\n#Frame 0\nAction cells.png 0 10 50 20 20\nPurImg red.png 0 5 5\nPurImg cells.png 1 0 0\n");
    NewPanefold().OpenPage(1);
    Step({Motion(100, 150)});
    ExpectPixels({{10, 50}, {29, 69}, {95, 145}, {114, 164}}, kRed);
    ExpectPixels({{94, 145}, {115, 164}, {95, 144}, {30, 50}}, kBlack);
    // Over the Action (its closed area reaches x = 30): the next cell.
    Step({Motion(30, 60)});
    ExpectPixels({{10, 50}, {24, 69}}, kGreen);  // the picture at the cursor covers the rest
    Step({Motion(31, 60)});
    ExpectPixels({{10, 50}}, kRed);
}

TEST_P(LayoutPixels, PicturesTurnAboutTheirCentre) {
    WriteSolid("bar.png", 40, 10, kBlue);
    WriteLayout("t.txt", "1\n#Frame 0\nImage bar.png 0 200 100\n&AlwaysRotation 4\n");
    NewPanefold().OpenPage(1);
    Step();  // a quarter turn about (220, 105)
    SaveBackBuffer(std::string("layout_turned_") + Renderer().renderer);
    ExpectPixels({{219, 88}, {219, 121}, {216, 105}, {223, 105}}, kBlue);
    ExpectPixels({{205, 105}, {235, 105}, {219, 80}}, kBlack);
}

// Texts and lists need the graphics plug-in's fonts.
TEST_P(LayoutPixels, TextsAppearWhenTheTransitionEnds) {
    if (!service_->GetFont(16)) GTEST_SKIP() << "the graphics plug-in has no fonts yet";
    WriteLayout("t.txt",
                "1\nText 8 0 10 10 200 40 32 FF0000\n"
                "TList 5 10 100 300 40 32 FFFFFF 00FF00\n"
                "Text 5 0 400 10 100 40 32\nText x 0 500 10 100 40 32\n");
    layout::PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    for (const char* item : {"A", "B", "C"}) {
        Value value = Str(item);
        Args args{Int(1), Int(1), value, Int(0)};
        Value result = Value::Zero();
        p.CallMethod(&result, 107, &args);
    }
    auto count = [&](uint32_t colour, int top, int bottom) {
        const std::vector<uint32_t> pixels = BackBuffer();
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 320; ++x) n += Near(colour, PixelAt(pixels, x, y), 40) ? 1 : 0;
        return n;
    };
    {
        Args args{Int(1), Int(3), Int(5)};
        Value result = Value::Zero();
        p.CallMethod(&result, 107, &args);
    }
    Steps(29);
    EXPECT_EQ(count(kRed, 0, 60), 0) << "not yet at the 29th update";
    Step();
    SaveBackBuffer(std::string("layout_texts_") + Renderer().renderer);
    EXPECT_GT(count(kRed, 0, 60), 20) << "the text 8 in red";
    // The integer 5 draws as the text 5.
    const std::vector<uint32_t> pixels = BackBuffer();
    int white = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 400; x < 500; ++x) {
            white += PixelAt(pixels, x, y) == kWhite ? 1 : 0;
            ASSERT_TRUE(Near(PixelAt(pixels, x, y), PixelAt(pixels, x + 100, y), Tolerance())) << x << "," << y;
        }
    EXPECT_GT(white, 20);
    // Three items in five rows, each over a black shadow (white rows).
    EXPECT_GT(count(kWhite, 100, 220), 30);
    EXPECT_EQ(count(kWhite, 222, 300), 0);
    Step({Motion(20, 150)});  // on row 1
    EXPECT_GT(count(kGreen, 140, 180), 20);
    EXPECT_EQ(count(kGreen, 100, 138), 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, LayoutPixels, ::testing::ValuesIn(kRenderers), RendererName);

}  // namespace
}  // namespace rv::test
