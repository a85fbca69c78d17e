#include "novel/movie/frame_scaler.h"

#include <gtest/gtest.h>

namespace rv::movie {
namespace {

struct FitCase {
    int32_t width, height;
    AVRational aspect;
    int32_t areaWidth, areaHeight;
    PixelRect expected;
};

TEST(FitRect, FillsOneSideAndCentresTheOther) {
    const FitCase cases[] = {
        {640, 480, {0, 1}, 640, 480, {0, 0, 640, 480}},      // same size
        {320, 240, {1, 1}, 800, 600, {0, 0, 800, 600}},      // same shape, larger
        {640, 480, {0, 1}, 800, 480, {80, 0, 640, 480}},     // wider area: bars left and right
        {640, 360, {0, 1}, 800, 600, {0, 75, 800, 450}},     // wide movie: bars above and below
        {720, 480, {8, 9}, 640, 480, {0, 0, 640, 480}},      // non-square pixels shown at 4:3
        {720, 576, {16, 11}, 800, 600, {0, 80, 800, 440}},   // anamorphic, about 20:11
        {1, 10000, {0, 1}, 800, 600, {399, 0, 1, 600}},      // never narrower than a pixel
        {0, 480, {0, 1}, 800, 600, {0, 0, 0, 0}},            // no picture
        {640, 480, {0, 1}, 0, 600, {0, 0, 0, 0}},            // no area
    };
    for (const FitCase& c : cases) {
        PixelRect r = FitRect(c.width, c.height, c.aspect, c.areaWidth, c.areaHeight);
        EXPECT_EQ(r, c.expected) << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight
                                 << ": got " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

}  // namespace
}  // namespace rv::movie
