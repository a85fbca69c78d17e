// Fonts through the service: the pool of eight, the layout of the text
// operations on screen, the outlined glyph, faces changed under fonts already
// handed out, and Japanese text from the guaranteed face.
#include <algorithm>
#include <set>

#include "platform/text.h"
#include "tests/graphics/graphics_fixture.h"

namespace rv::test {
namespace {

std::string Cp932(const char* utf8) { return platform::Utf8ToCp932(utf8); }

// The bounding box of the pixels brighter than half in `channel` (16 red,
// 8 green, 0 blue) within (x0, y0) .. (x1, y1); empty when there are none.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

class FontsTest : public PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        OpenWindow(640, 480);
        ASSERT_NE(CreateGraphics(), nullptr);
    }
    // Draws with `draw` in one frame and gives the back buffer.
    std::vector<uint32_t> DrawFrame(std::function<void()> draw) {
        if (drawers_.empty()) AddDrawer(draw);
        else drawers_.back()->draw = std::move(draw);
        Frame();
        return BackBuffer();
    }
    Box Ink(const std::vector<uint32_t>& pixels, int shift = 16, int x0 = 0, int y0 = 0, int x1 = 640,
            int y1 = 480) const {
        Box box;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (((PixelAt(pixels, x, y) >> shift) & 0xFF) > 128) {
                    box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
};

TEST_P(FontsTest, OneFontForEachOfEightSizes) {
    FontObject* sixteen = service_->GetFont(16);
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(service_->GetFont(16), sixteen);
    const FontDesc* desc = sixteen->GetFontDesc();
    EXPECT_EQ(desc->height, 32);
    EXPECT_EQ(desc->width, 16u);
    EXPECT_EQ(desc->weight, 900u);
    EXPECT_EQ(desc->charSet, 128);
    EXPECT_EQ(std::string(desc->faceName), Cp932("HGP創英角ﾎﾟｯﾌﾟ体"));
    EXPECT_EQ(sixteen->GetFontSize(), 16);
    std::vector<FontObject*> fonts = {sixteen};
    for (int size = 10; size < 17; ++size)
        if (size != 16) fonts.push_back(service_->GetFont(size));
    fonts.push_back(service_->GetFont(17));
    EXPECT_EQ(std::set<FontObject*>(fonts.begin(), fonts.end()).size(), 8u);
    // A ninth size takes the least recently used: 16, asked for first.
    FontObject* ninth = service_->GetFont(40);
    EXPECT_EQ(ninth, sixteen);
    EXPECT_EQ(ninth->GetFontSize(), 40);
    EXPECT_EQ(service_->GetFont(10), fonts[1]);  // found: now the most recent
    EXPECT_EQ(service_->GetFont(16), fonts[2]);  // size 11's entry made again
}

TEST_P(FontsTest, CentredAndRightAlignedTextSitsInItsRectangle) {
    FontObject* font = service_->GetFont(16);
    ASSERT_NE(font, nullptr);
    const std::string squares = Cp932("■■■");
    const std::vector<uint32_t> pixels = DrawFrame([&] {
        font->DrawTextCentered(squares.c_str(), 100, 100, 400, 200, 0xFFFF0000u);
        font->DrawTextRight(squares.c_str(), 100, 300, 500, 400, 0xFF00FF00u);
    });
    SaveBackBuffer(std::string("aligned_") + Renderer().renderer);
    const Box centred = Ink(pixels, 16);
    ASSERT_FALSE(centred.Empty());
    EXPECT_NEAR((centred.left + centred.right + 1) / 2.0, 250.0, 1.0);
    EXPECT_NEAR((centred.top + centred.bottom + 1) / 2.0, 150.0, 2.0);
    EXPECT_GT(centred.right - centred.left, 80);  // three full-width squares
    const Box right = Ink(pixels, 8);
    ASSERT_FALSE(right.Empty());
    EXPECT_LE(right.right, 499);
    EXPECT_GE(right.right, 495);
    EXPECT_NEAR((right.top + right.bottom + 1) / 2.0, 350.0, 2.0);
}

TEST_P(FontsTest, WrappedTextBreaksAtWordsWithinTheWidth) {
    FontObject* font = service_->GetFont(12);
    ASSERT_NE(font, nullptr);
    const std::vector<uint32_t> pixels = DrawFrame(
        [&] { font->DrawTextWrapped("wrap these words here", 50, 50, 170, 60, 0xFFFFFFFFu); });
    const Box all = Ink(pixels, 16);
    ASSERT_FALSE(all.Empty());
    EXPECT_GE(all.left, 50);
    EXPECT_LE(all.right, 169);
    // More than one line (a line is 24 pixels), below the bottom too: no clip.
    EXPECT_GT(all.bottom - all.top, 40);
    EXPECT_GT(all.bottom, 60);
    // Unwrapped, the same text runs past the width on one line.
    const Box oneLine = Ink(DrawFrame([&] { font->DrawText("wrap these words here", 50, 50, 0xFFFFFFFFu); }), 16);
    EXPECT_GT(oneLine.right, 170);
    EXPECT_LT(oneLine.bottom - oneLine.top, 24);
}

TEST_P(FontsTest, TheOutlinedCharacterIsRingedInTheOutlineColour) {
    FontObject* font = service_->GetFont(16);
    ASSERT_NE(font, nullptr);
    const std::string text = Cp932("■■■");
    const std::vector<uint32_t> pixels =
        DrawFrame([&] { font->DrawCharOutlined(text.c_str(), 100, 100, 0xFFFFFFFFu, 0xFFFF0000u); });
    SaveBackBuffer(std::string("outlined_") + Renderer().renderer);
    // White (all channels) inside, red only (no green) around it.
    const Box glyph = Ink(pixels, 8);
    ASSERT_FALSE(glyph.Empty());
    const Box ring = Ink(pixels, 16);
    // The ring reaches one pixel past the glyph's edge pixels (which are
    // partly covered, so half white at most) on every side.
    for (int outer : {glyph.left - ring.left, ring.right - glyph.right, glyph.top - ring.top, ring.bottom - glyph.bottom}) {
        EXPECT_GE(outer, 1);
        EXPECT_LE(outer, 2);
    }
    const int midY = (glyph.top + glyph.bottom) / 2;
    const uint32_t edge = PixelAt(pixels, ring.left, midY);
    EXPECT_GT((edge >> 16) & 0xFF, 128u);
    EXPECT_LT((edge >> 8) & 0xFF, 64u);
    EXPECT_TRUE(Near(0xFF000000u, PixelAt(pixels, ring.left - 1, midY), 0));
    EXPECT_TRUE(Near(0xFFFFFFFFu, PixelAt(pixels, (glyph.left + glyph.right) / 2, midY), Tolerance() + 2));
    // Only the first character: one square, 2 x 16 wide at most.
    EXPECT_LT(glyph.right - glyph.left, 32);
}

TEST_P(FontsTest, ANewFaceChangesFontsAlreadyHandedOut) {
    FontObject* font = service_->GetFont(16);
    ASSERT_NE(font, nullptr);
    auto draw = [&] { font->DrawText("Wide iii mmm", 20, 20, 0xFFFFFFFFu); };
    const Box fallback = Ink(DrawFrame(draw), 16);
    // A face that is not installed falls back to the same face.
    service_->SetFontFace("No Such Face");
    EXPECT_EQ(std::string(font->GetFontDesc()->faceName), "No Such Face");
    const Box missing = Ink(DrawFrame(draw), 16);
    EXPECT_EQ(missing.right, fallback.right);
    // A fixed-pitch face sets the same text wider.
    service_->SetFontFace("IPAGothic");
    const Box fixed = Ink(DrawFrame(draw), 16);
    EXPECT_NE(fixed.right, fallback.right);
    EXPECT_EQ(font->GetFontSize(), 16);
    // Fonts made later take the face too.
    EXPECT_EQ(std::string(service_->GetFont(20)->GetFontDesc()->faceName), "IPAGothic");
}

TEST_P(FontsTest, JapaneseTextDrawsEveryCharacter) {
    FontObject* font = service_->GetFont(16);
    ASSERT_NE(font, nullptr);
    const char* characters[] = {"あ", "ゑ", "カ", "ヴ", "漢", "鬱", "Ａ", "９", "ｶ", "A", "z", "7", "！", "。"};
    std::vector<std::string> texts;
    for (const char* c : characters) texts.push_back(Cp932(c));
    const std::vector<uint32_t> pixels = DrawFrame([&] {
        for (std::size_t i = 0; i < texts.size(); ++i)
            font->DrawText(texts[i].c_str(), int32_t(10 + 40 * i), 100, 0xFFFFFFFFu);
    });
    SaveBackBuffer(std::string("japanese_") + Renderer().renderer);
    // Every cell has ink, and no two look the same (a missing glyph would
    // draw the same box for each).
    std::set<std::vector<uint32_t>> looks;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int x0 = int(10 + 40 * i);
        EXPECT_FALSE(Ink(pixels, 16, x0, 100, x0 + 34, 134).Empty()) << characters[i];
        std::vector<uint32_t> cell;
        for (int y = 100; y < 134; ++y)
            for (int x = x0; x < x0 + 34; ++x) cell.push_back(PixelAt(pixels, x, y));
        looks.insert(cell);
    }
    EXPECT_EQ(looks.size(), texts.size());
}

INSTANTIATE_TEST_SUITE_P(Renderers, FontsTest, ::testing::ValuesIn(kRenderers), RendererName);

}  // namespace
}  // namespace rv::test
