#include <gtest/gtest.h>

#include <climits>

#include "graphics/text/font_scale.h"

namespace rv::graphics::text {
namespace {

// IPA P Gothic's em and Windows ascent and descent.
constexpr FaceUnits kIpa{2048, 1802, 401};

TEST(FontScaleTest, HeightsAndWidthsAsWindowsFontsTakeThem) {
    struct Case {
        int height, width;
        double xPpem, yPpem;
        int ascent, descent, lineHeight;
    } cases[] = {
        // Positive: the cell (ascent + descent) is the height; the width is a half-width character.
        {32, 16, 32.0, 32.0 * 2048 / 2203, 26, 6, 32},
        {160, 80, 160.0, 160.0 * 2048 / 2203, 131, 29, 160},
        // Negative: the em is the height.
        {-32, 16, 32.0, 32.0, 28, 6, 34},
        // No width: the face's own proportions; no height: a 16-pixel cell.
        {32, 0, 32.0 * 2048 / 2203, 32.0 * 2048 / 2203, 26, 6, 32},
        {0, 0, 16.0 * 2048 / 2203, 16.0 * 2048 / 2203, 13, 3, 16},
        // A negative width counts as its size; sizes past the limit are held to it.
        {32, -16, 32.0, 32.0 * 2048 / 2203, 26, 6, 32},
        {INT_MAX, INT_MIN, 2.0 * kMaxFontPixels, kMaxFontPixels * 2048.0 / 2203, 419, 93, kMaxFontPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
        FontScale s = ScaleFor(kIpa, c.height, c.width);
        EXPECT_DOUBLE_EQ(s.xPixelsPerEm, c.xPpem);
        EXPECT_DOUBLE_EQ(s.yPixelsPerEm, c.yPpem);
        EXPECT_EQ(s.ascent, c.ascent);
        EXPECT_EQ(s.descent, c.descent);
        EXPECT_EQ(s.lineHeight, c.lineHeight);
    }
}

TEST(FontScaleTest, FaceWithoutMetricsStillGetsACell) {
    FontScale s = ScaleFor(FaceUnits{}, 20, 10);
    EXPECT_EQ(s.lineHeight, 20);
    EXPECT_EQ(s.ascent, 16);
    EXPECT_GT(s.yPixelsPerEm, 0);
}

}  // namespace
}  // namespace rv::graphics::text
