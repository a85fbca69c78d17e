// The full-screen mode search, the default view fitted to the back buffer,
// and the matrix helpers against their defining formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "contract/matrix.h"
#include "graphics/screen_modes.h"
#include "graphics/sdl/display.h"

namespace rv::graphics {
namespace {

// Calls the display arithmetic and the matrix helpers as plain functions, without a window, and
// compares them with tables or with values worked out by formula. The mode search picks a size
// from a list; the view tests then fit a 640 x 480 game into a back buffer. FitViewport returns
// both the rectangle and the scale, and GameCoordinate needs that same offset and scale to turn a
// cursor position back into game pixels. The matrix tests build on each other, with points treated
// as row vectors.
TEST(FullScreenModeSearch, PicksTheSmallestModeOfTheAspectThatHoldsTheGame) {
    struct Case {
        const char* what;
        std::vector<ModeSize> modes;
        // Aspect 0 asks for 4:3, 1 for 5:4 and 2 for the desktop's ratio; 7 behaves like 0. When 1
        // or 2 finds no mode, the search falls back to 4:3.
        int32_t width, height, aspect;
        // Height divided by width: 0.75 is 4:3, 0.8 is 5:4 and 0.5625 is 16:9. With 0.8 and aspect
        // 2, 800 x 640 matches exactly, while 800 x 600 is 0.75 and has to lose.
        float desktopRatio;
        bool found;
        ModeSize mode;
    } cases[] = {
        {"4:3 from two", {{1024, 768}, {800, 600}}, 640, 480, 0, 0.75f, true, {800, 600}},
        {"4:3 from 5:4 and 4:3", {{1280, 1024}, {1024, 768}}, 640, 480, 0, 0.75f, true, {1024, 768}},
        {"too small", {{640, 400}, {320, 240}}, 640, 480, 0, 0.75f, false, {}},
        {"5:4", {{1280, 1024}, {1024, 768}, {1600, 1200}}, 640, 480, 1, 0.75f, true, {1280, 1024}},
        {"5:4 missing: 4:3", {{1024, 768}, {1920, 1080}}, 640, 480, 1, 0.75f, true, {1024, 768}},
        {"desktop 16:9", {{1024, 768}, {1920, 1080}, {1280, 720}}, 640, 480, 2, 0.5625f, true, {1280, 720}},
        {"desktop 16:9 missing: 4:3", {{1024, 768}, {1920, 1200}}, 640, 480, 2, 0.5625f, true, {1024, 768}},
        {"equal widths: smaller height", {{800, 600}, {800, 640}}, 640, 480, 2, 0.8f, true, {800, 640}},
        {"unknown index as 0", {{1280, 1024}, {800, 600}}, 640, 480, 7, 0.8f, true, {800, 600}},
    };
    for (const Case& c : cases) {
        ModeSize mode{-1, -1};
        EXPECT_EQ(FindFullScreenMode(c.modes, c.width, c.height, c.aspect, c.desktopRatio, &mode), c.found) << c.what;
        // The mode is compared when one was found; a failed search is judged by its return value
        // alone.
        if (c.found) {
            EXPECT_EQ(mode, c.mode) << c.what;
        }
    }
}

TEST(FullScreenModeSearch, TheDesktopAspectIsTriedBeforeFourToThree) {
    // 1920 x 1080 modes at 0.5625 and 4:3 modes: the desktop's ratio wins.
    std::vector<ModeSize> modes = {{800, 600}, {1920, 1080}, {1024, 576}};
    ModeSize mode;
    ASSERT_TRUE(FindFullScreenMode(modes, 640, 480, 2, 1080.0f / 1920.0f, &mode));
    // 1920 x 1080 and 1024 x 576 both have the ratio 0.5625, and the smaller wins. 800 x 600 is
    // smaller still but is 4:3.
    EXPECT_EQ(mode, (ModeSize{1024, 576}));
}

TEST(DisplayFormat, DeepColourIsKeptShallowerIsDrawnIn16BitsPalettesAreRefused) {
    // SDL's RGB888 takes four bytes a pixel with one unused, so it counts as a 32-bit format.
    for (uint32_t f : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888})
        EXPECT_EQ(ClassifyFormat(f), DisplayFormat::Xrgb8888) << SDL_GetPixelFormatName(f);
    // RGB24 has eight bits a channel but packs a pixel in three bytes, and falls in the 16-bit
    // group.
    for (uint32_t f : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB555, SDL_PIXELFORMAT_RGB444, SDL_PIXELFORMAT_RGB24})
        EXPECT_EQ(ClassifyFormat(f), DisplayFormat::Rgb565) << SDL_GetPixelFormatName(f);
    // RGB332 has no palette but just eight bits a pixel, and is refused with the indexed formats.
    for (uint32_t f : {SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_INDEX4LSB, SDL_PIXELFORMAT_RGB332, SDL_PIXELFORMAT_UNKNOWN})
        EXPECT_EQ(ClassifyFormat(f), DisplayFormat::Unsupported) << SDL_GetPixelFormatName(f);
}

// The scale is the smaller of the two side ratios, and the space left over is split evenly. For
// 1920 x 1080 the ratios are 3 and 2.25, so the game is 1440 x 1080 and the 480 spare columns put
// x at 240. For 1280 x 1024 the scale is 2 and 64 spare rows put y at 32.
TEST(DefaultView, FullScreenLetterboxesTheGame) {
    struct Case {
        bool windowed;
        int32_t backWidth, backHeight;
        Viewport viewport;
        float scale;
    } cases[] = {
        {true, 640, 480, {0, 0, 640, 480, 0, 1}, 1.0f},
        {false, 800, 600, {0, 0, 800, 600, 0, 1}, 1.25f},
        {false, 1280, 1024, {0, 32, 1280, 960, 0, 1}, 2.0f},
        {false, 1920, 1080, {240, 0, 1440, 1080, 0, 1}, 2.25f},
    };
    for (const Case& c : cases) {
        float scale = 0;
        const Viewport v = FitViewport(c.windowed, c.backWidth, c.backHeight, 640, 480, &scale);
        EXPECT_EQ(v.x, c.viewport.x) << c.backWidth;
        EXPECT_EQ(v.y, c.viewport.y) << c.backWidth;
        EXPECT_EQ(v.width, c.viewport.width) << c.backWidth;
        EXPECT_EQ(v.height, c.viewport.height) << c.backWidth;
        EXPECT_FLOAT_EQ(scale, c.scale) << c.backWidth;
    }
}

// The viewport's offset is taken off, the rest divided by the scale and the fraction dropped. At
// 1280 x 1024, cursor y 991 gives (991 - 32) / 2 = 479.5, so 479, the last game row.
TEST(DefaultView, TheCursorInGamePixels) {
    struct Case {
        int32_t backWidth, backHeight;
        float cursorX, cursorY;
        int32_t x, y;
    } cases[] = {{800, 600, 400, 300, 320, 240}, {1280, 1024, 640, 512, 320, 240}, {1280, 1024, 0, 32, 0, 0},
                 {1280, 1024, 1, 33, 0, 0}, {1280, 1024, 1279, 991, 639, 479}};
    for (const Case& c : cases) {
        float scale = 0;
        const Viewport v = FitViewport(false, c.backWidth, c.backHeight, 640, 480, &scale);
        EXPECT_EQ(GameCoordinate(c.cursorX, int32_t(v.x), scale), c.x) << c.backWidth << " " << c.cursorX;
        EXPECT_EQ(GameCoordinate(c.cursorY, int32_t(v.y), scale), c.y) << c.backWidth << " " << c.cursorY;
    }
}

// Expected values are listed row by row, and there must be 16 of them, since the loop reads that
// many unchecked.
void ExpectMatrix(const Matrix& actual, std::initializer_list<float> expected, const char* what) {
    const float* e = expected.begin();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.m[i][j], e[i * 4 + j], 1e-5f) << what << " [" << i << "][" << j << "]";
}

// Puts the point first, as in p x m. The perspective checks count on the result being divided by
// w.
Vector3 Apply(const Vector3& p, const Matrix& m) { return Vec3TransformCoord(p, m); }

TEST(Matrices, EachHelperFollowsItsFormula) {
    // Both signs and an angle past a quarter turn are used, so a sine with the wrong sign or a
    // wrong cosine can't pass.
    for (float a : {0.3f, -1.2f, 2.5f}) {
        const float c = std::cos(a), s = std::sin(a);
        ExpectMatrix(MatrixRotationX(a), {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}, "rotation x");
        ExpectMatrix(MatrixRotationY(a), {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}, "rotation y");
        ExpectMatrix(MatrixRotationZ(a), {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "rotation z");
    }
    ExpectMatrix(MatrixTranslation(1, 2, 3), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, "translation");
    ExpectMatrix(MatrixScaling(2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, "scaling");
    // Yaw, pitch, roll = roll about Z, then pitch about X, then yaw about Y.
    const Matrix ypr = MatrixRotationYawPitchRoll(0.4f, -0.7f, 1.1f);
    const Matrix composed = MatrixMultiply(MatrixMultiply(MatrixRotationZ(1.1f), MatrixRotationX(-0.7f)),
                                           MatrixRotationY(0.4f));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(ypr.m[i][j], composed.m[i][j], 1e-6f);
    // Row vectors: p x (R x T) rotates first, then translates.
    const Vector3 p = Apply({1, 0, 0}, MatrixMultiply(MatrixRotationZ(1.5707964f), MatrixTranslation(10, 0, 0)));
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);

    // Look-at: the eye goes to the origin, the point looked at onto +z.
    const Vector3 eye{3, 4, 5}, at{3, 4, -5};
    const Matrix view = MatrixLookAtLH(eye, at, {0, 1, 0});
    const Vector3 e = Apply(eye, view), t = Apply(at, view), up = Apply({3, 5, 5}, view);
    EXPECT_NEAR(e.x, 0, 1e-5f);
    EXPECT_NEAR(e.y, 0, 1e-5f);
    EXPECT_NEAR(e.z, 0, 1e-5f);
    EXPECT_NEAR(t.x, 0, 1e-5f);
    EXPECT_NEAR(t.z, 10, 1e-5f);
    EXPECT_NEAR(up.y, 1, 1e-5f);

    // Perspective: near maps to depth 0, far to 1; the field of view's edge
    // to the top of the screen.
    const Matrix projection = MatrixPerspectiveFovLH(1.0f, 2.0f, 1.0f, 100.0f);
    EXPECT_NEAR(Apply({0, 0, 1}, projection).z, 0.0f, 1e-5f);
    EXPECT_NEAR(Apply({0, 0, 100}, projection).z, 1.0f, 1e-5f);
    // The field of view is 1 radian, so its upper edge is half of that from the axis. The aspect
    // of 2 makes the horizontal edge twice as far out, hence 20 in the next check.
    EXPECT_NEAR(Apply({0, 10 * std::tan(0.5f), 10}, projection).y, 1.0f, 1e-5f);
    EXPECT_NEAR(Apply({20 * std::tan(0.5f), 0, 10}, projection).x, 1.0f, 1e-5f);
    // Orthographic, right-handed: width and height map to -1..1, depth
    // from near (0) to far (1) along -z.
    const Matrix ortho = MatrixOrthoRH(200, 100, -50, 50);
    // The corner is half the width and half the height from the centre. Looking along -z, z = 50
    // lies at distance -50, which is the near plane.
    const Vector3 corner = Apply({100, 50, 50}, ortho);
    EXPECT_NEAR(corner.x, 1, 1e-5f);
    EXPECT_NEAR(corner.y, 1, 1e-5f);
    EXPECT_NEAR(corner.z, 0, 1e-5f);
    EXPECT_NEAR(Apply({0, 0, -50}, ortho).z, 1, 1e-5f);

    // Inverse: m x inverse(m) is the identity; a singular matrix has none.
    const Matrix m = MatrixMultiply(MatrixMultiply(ypr, MatrixScaling(2, 3, 0.5f)), MatrixTranslation(4, -5, 6));
    Matrix inverse;
    // The product below needs a filled inverse, so a failure ends the test here.
    ASSERT_TRUE(MatrixInverse(m, &inverse));
    const Matrix identity = MatrixMultiply(m, inverse);
    ExpectMatrix(identity, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "inverse");
    Matrix untouched = MatrixIdentity();
    // A zero scale on y makes the determinant 0. The target starts as the identity, so the check
    // after this shows that a failed call leaves it alone.
    EXPECT_FALSE(MatrixInverse(MatrixScaling(1, 0, 1), &untouched));
    ExpectMatrix(untouched, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "unchanged");
}

}  // namespace
}  // namespace rv::graphics
