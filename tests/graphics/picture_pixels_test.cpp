// What pictures, cells, blending, render targets and the frame bracket put on
// the back buffer, on each renderer.
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"

namespace rv::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                   kBlack = 0xFF000000u;

// 64 x 32: left half red, right half green, with a blue top-left pixel.
uint32_t Halves(int x, int y) {
    if (x == 0 && y == 0) return kBlue;
    return x < 32 ? kRed : kGreen;
}

using PicturePixels = PixelTest;

TEST_P(PicturePixels, APictureLandsOnItsPixels) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("halves.png", MakePng(64, 32, Halves));
    ImageObject* image = service_->LoadImage("halves.png");
    ASSERT_NE(image, nullptr);
    AddDrawer([&] { image->DrawSprite({100, 50, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, kWhite); });
    Frame();
    SaveBackBuffer(std::string("lands_") + Renderer().renderer);
    std::vector<uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), 320u * 240u);
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 100, 50), Tolerance()));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 101, 50), Tolerance()));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 131, 81), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 132, 50), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 163, 81), Tolerance()));
    for (auto [x, y] : {std::pair{99, 50}, {100, 49}, {164, 60}, {120, 82}})
        EXPECT_TRUE(Near(kBlack, PixelAt(pixels, x, y), 0)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Renderers, PicturePixels, ::testing::ValuesIn(kRenderers), RendererName);

}  // namespace
}  // namespace rv::test
