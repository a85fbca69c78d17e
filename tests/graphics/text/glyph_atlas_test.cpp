/*
 * Checks how coverage bitmaps are packed into atlas pages and how a page tells what has changed
 * since its last upload. The tests add solid bitmaps, then follow the returned region to its page
 * and compare the bytes there. Version and dirty rectangle are read around further additions, with
 * ClearDirty standing for a finished upload. The last tests cover refused bitmaps and the
 * expansion of coverage to ARGB.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/text/glyph_atlas.h"

namespace rv::graphics::text {
namespace {

// A w × h bitmap every pixel of which holds `value`.
std::vector<uint8_t> Filled(int w, int h, uint8_t value) { return std::vector<uint8_t>(std::size_t(w * h), value); }

// Strict comparisons let rectangles touch: one at x 0 with width 10 and one at x 10 do not
// overlap.
bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

uint8_t PixelAt(const AtlasPage& page, int x, int y) { return page.Pixels()[std::size_t(y * page.Width() + x)]; }

TEST(GlyphAtlasTest, RegionsHoldTheirBitmapsApartAcrossGrowthAndPages) {
    GlyphAtlas atlas(128);
    struct Added {
        AtlasRegion region;
        uint8_t value;
    };
    std::vector<Added> added;
    for (int i = 0; i < 60; ++i) {
        // Widths run from 10 to 16 and heights from 12 to 16, so neighbours differ in size. The
        // values 1 to 60 are distinct and never 0, so a stray pixel shows both in another glyph
        // and in the margin.
        int w = 10 + i % 7, h = 12 + i % 5;
        auto value = uint8_t(i + 1);
        std::vector<uint8_t> bitmap = Filled(w, h, value);
        added.push_back({atlas.Add(w, h, bitmap.data(), w), value});
        ASSERT_GE(added.back().region.page, 0);
    }
    EXPECT_GT(atlas.PageCount(), 1);  // 60 glyphs do not fit one 128-pixel page
    for (std::size_t i = 0; i < added.size(); ++i) {
        const AtlasRegion& r = added[i].region;
        const AtlasPage& page = atlas.Page(r.page);
        ASSERT_LE(r.rect.x + r.rect.width, page.Width());
        ASSERT_LE(r.rect.y + r.rect.height, page.Height());
        // Every pixel is still what was written (growing the page kept it),
        // and the pixel beyond each edge is the transparent margin.
        for (int y = 0; y < r.rect.height; ++y)
            for (int x = 0; x < r.rect.width; ++x)
                ASSERT_EQ(PixelAt(page, r.rect.x + x, r.rect.y + y), added[i].value) << i;
        EXPECT_EQ(PixelAt(page, r.rect.x + r.rect.width, r.rect.y), 0);
        EXPECT_EQ(PixelAt(page, r.rect.x, r.rect.y + r.rect.height), 0);
        for (std::size_t j = 0; j < i; ++j) {
            // Regions on different pages may share coordinates.
            if (added[j].region.page != r.page) continue;
            EXPECT_FALSE(Overlap(added[j].region.rect, r.rect)) << i << " " << j;
        }
    }
}

TEST(GlyphAtlasTest, VersionAndDirtyRectangleTellWhatToUpload) {
    GlyphAtlas atlas(256);
    std::vector<uint8_t> bitmap = Filled(20, 20, 200);
    AtlasRegion first = atlas.Add(20, 20, bitmap.data(), 20);
    AtlasPage& page = atlas.Page(first.page);
    EXPECT_EQ(page.Dirty().width, page.Width());  // a new page is uploaded whole

    page.ClearDirty();
    uint64_t version = page.Version();
    EXPECT_TRUE(page.Dirty().Empty());
    AtlasRegion second = atlas.Add(20, 20, bitmap.data(), 20);
    ASSERT_EQ(second.page, first.page);
    EXPECT_NE(page.Version(), version);
    // Exactly the new bitmap's rectangle, without its margin.
    const PixelRect& dirty = page.Dirty();
    EXPECT_EQ(dirty.x, second.rect.x);
    EXPECT_EQ(dirty.y, second.rect.y);
    EXPECT_EQ(dirty.width, 20);
    EXPECT_EQ(dirty.height, 20);

    // Growing the page marks all of it.
    page.ClearDirty();
    int height = page.Height();
    std::vector<uint8_t> tall = Filled(30, 100, 9);
    // Staying on the same page shows that the page grew in height instead of a second one being
    // opened.
    ASSERT_EQ(atlas.Add(30, 100, tall.data(), 30).page, first.page);
    EXPECT_GT(page.Height(), height);
    EXPECT_EQ(page.Dirty().height, page.Height());
}

// Both atlases get the same calls, so a count starting afresh in each would give equal versions,
// and a version alone could not tell their pages apart.
TEST(GlyphAtlasTest, VersionsDifferBetweenAtlases) {
    std::vector<uint8_t> bitmap = Filled(4, 4, 1);
    GlyphAtlas a, b;
    a.Add(4, 4, bitmap.data(), 4);
    b.Add(4, 4, bitmap.data(), 4);
    EXPECT_NE(a.Page(0).Version(), b.Page(0).Version());
}

// A refused bitmap gives page -1 and leaves no empty page behind.
TEST(GlyphAtlasTest, NothingToStore) {
    GlyphAtlas atlas(64);
    std::vector<uint8_t> big = Filled(64, 10, 1);
    EXPECT_EQ(atlas.Add(64, 10, big.data(), 64).page, -1);  // wider than a page with its margins
    EXPECT_EQ(atlas.Add(0, 5, big.data(), 0).page, -1);
    EXPECT_EQ(atlas.PageCount(), 0);
}

// Coverage becomes the alpha of white. Straight colour stays FFFFFF even at alpha 0;
// premultiplied, each channel is scaled by alpha, so 0x80 gives 0x80 in all four bytes.
TEST(GlyphAtlasTest, ExpandsCoverageToArgb) {
    GlyphAtlas atlas(64);
    const uint8_t bitmap[2] = {0x00, 0x80};
    AtlasRegion r = atlas.Add(2, 1, bitmap, 2);
    uint32_t straight[2], premultiplied[2];
    ExpandToArgb(atlas.Page(r.page), r.rect, false, straight, sizeof straight);
    ExpandToArgb(atlas.Page(r.page), r.rect, true, premultiplied, sizeof premultiplied);
    EXPECT_EQ(straight[0], 0x00FFFFFFu);
    EXPECT_EQ(straight[1], 0x80FFFFFFu);
    EXPECT_EQ(premultiplied[0], 0u);
    EXPECT_EQ(premultiplied[1], 0x80808080u);
}

}  // namespace
}  // namespace rv::graphics::text
