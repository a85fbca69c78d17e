// The text on the page and the characters appearing, on each renderer: cells,
// digits, line breaks, the fade-in and the fore image's fill.
#include <algorithm>
#include <array>

#include "novel/method_ids.h"
#include "tests/novel/novel_fixture.h"

namespace rv::test {
namespace {

using namespace rv::novel;

constexpr uint32_t kBlack = 0xFF000000u;

// Full-width あいうえお.
const std::string kA = "\x82\xA0", kI = "\x82\xA2", kU = "\x82\xA4", kE = "\x82\xA6", kO = "\x82\xA8";

class NovelText : public NovelPixelTest {
protected:
    // Default font: cells of 37 pixels from (35, 35), 16 columns in 640 pixels.
    static constexpr int kCell = 37, kFirst = 35;

    void SetUp() override {
        NovelPixelTest::SetUp();
        OpenScreen();
        novel_object_ = CreateNovel(kNovelClass);
        Call(*novel_object_, kConfigDirect, {Str("NovelBackType 2"), Int(0)});
        Frame();
    }
    // Pixels of cell `i`'s glyph box (32 x 32 and its outline) that are not
    // black, leaving out `inset` columns at its left.
    int Ink(const std::vector<uint32_t>& pixels, int cell, int inset = 0) {
        const int x0 = kFirst + (cell % 16) * kCell, y0 = kFirst + (cell / 16) * kCell;
        int ink = 0;
        for (int y = y0 - 1; y < y0 + 33; ++y)
            for (int x = x0 - 1 + inset; x < x0 + 33; ++x)
                if (PixelAt(pixels, x, y) != kBlack) ++ink;
        return ink;
    }
    ScriptObject* novel_object_ = nullptr;
};

TEST_P(NovelText, ThePageShowsEachCharacterInItsCell) {
    Call(*novel_object_, kSetDrawSpeed, {Int(0)});
    Call(*novel_object_, kSetText, {Str(kA + kI + kU + "\\" + kE)});
    EXPECT_EQ(IntOf(*novel_object_, kGetActive), 0);
    Frame();
    SaveBackBuffer(std::string("text_page_") + Renderer().renderer);
    std::vector<uint32_t> pixels = BackBuffer();
    for (int cell : {0, 1, 2, 16}) EXPECT_GT(Ink(pixels, cell), 40) << cell;
    for (int cell : {3, 4, 17}) EXPECT_EQ(Ink(pixels, cell), 0) << cell;
}

TEST_P(NovelText, EachCharacterFadesInAndIsFixedAtItsSixtiethFrame) {
    Call(*novel_object_, kSetText, {Str(kA + kI + kU + kE + kO + kA + kI)});
    std::vector<std::vector<uint32_t>> frames(1);
    for (int i = 1; i <= 160; ++i) {
        Frame();
        frames.push_back(BackBuffer());
        if (i == 30) SaveBackBuffer(std::string("text_reveal_") + Renderer().renderer);
    }
    const std::vector<uint32_t>& page = frames.back();
    EXPECT_EQ(IntOf(*novel_object_, kGetActive), 0);
    for (int cell = 0; cell < 7; ++cell) EXPECT_GT(Ink(page, cell), 40) << cell;
    // How far cell `cell` of frame `n` is from the finished page.
    auto differing = [&](int n, int cell) {
        const int x0 = kFirst + cell * kCell, y0 = kFirst;
        int count = 0;
        for (int y = y0 - 1; y < y0 + 33; ++y)
            for (int x = x0 - 1; x < x0 + 33; ++x)
                if (!Near(PixelAt(page, x, y), PixelAt(frames[n], x, y), Tolerance())) ++count;
        return count;
    };
    // Character k starts in frame 1 + 12k, transparent, and is on the page,
    // as it stays, in frame 61 + 12k. (The one before it still slides into
    // the left of its cell then.)
    for (int k = 0; k < 7; ++k) {
        const int start = 1 + 12 * k;
        EXPECT_EQ(Ink(frames[start], k, 8), 0) << k;
        if (k > 0) {
            EXPECT_EQ(Ink(frames[start - 1], k, 8), 0) << k;
        }
        EXPECT_GT(Ink(frames[start + 6], k), 0) << k;
        EXPECT_GT(differing(start + 30, k), 20) << k;
        EXPECT_GT(differing(start + 58, k), 0) << k;
        EXPECT_EQ(differing(start + 60, k), 0) << k;
    }
}

TEST_P(NovelText, AnAppearingCharacterIsWholeAndInPlaceJustBeforeItIsFixed) {
    Call(*novel_object_, kSetText, {Str(kA)});
    // The ink's extent about the first cell: left, top, right, bottom.
    auto extent = [&](const std::vector<uint32_t>& pixels) {
        std::array<int, 4> e{1 << 20, 1 << 20, -1, -1};
        for (int y = kFirst - 16; y < kFirst + 3 * kCell; ++y)
            for (int x = kFirst - 16; x < kFirst + 3 * kCell; ++x)
                if (PixelAt(pixels, x, y) != kBlack)
                    e = {std::min(e[0], x), std::min(e[1], y), std::max(e[2], x), std::max(e[3], y)};
        return e;
    };
    // Frame 60: 59 / 60 of the way, a fraction of a pixel taller and off;
    // frame 61: on the page.
    Frames(60);
    const std::array<int, 4> appearing = extent(BackBuffer());
    Frame();
    const std::array<int, 4> fixed = extent(BackBuffer());
    ASSERT_GE(fixed[2], fixed[0] + 10);
    for (int side = 0; side < 4; ++side) EXPECT_NEAR(appearing[side], fixed[side], 1) << side;
}

TEST_P(NovelText, SetTextWidensDigitsAndAddTextSkipsThem) {
    Call(*novel_object_, kSetDrawSpeed, {Int(3)});
    Call(*novel_object_, kSetText, {Str("1\x82\x51" "3")});
    Frames(10);
    std::vector<uint32_t> pixels = BackBuffer();
    for (int cell : {0, 1, 2}) EXPECT_GT(Ink(pixels, cell), 20) << cell;

    Call(*novel_object_, kSetText, {Str("")});
    Call(*novel_object_, kAddText, {Str("1\x82\x51" "3")});
    Frames(10);
    EXPECT_EQ(IntOf(*novel_object_, kGetActive), 0);
    pixels = BackBuffer();
    // The appended mark starts a row; only the full-width 2 takes a cell.
    EXPECT_GT(Ink(pixels, 16), 20);
    for (int cell : {0, 1, 2, 17}) EXPECT_EQ(Ink(pixels, cell), 0) << cell;
}

TEST_P(NovelText, TheFontSizeSetsTheCells) {
    Call(*novel_object_, kConfigDirect,
         {Str("NovelBackType 2\nNovelFontSize 48\nNovelLeft 0\nNovelTop 0\nNovelRight 162\nNovelBottom 480"), Int(0)});
    Call(*novel_object_, kSetDrawSpeed, {Int(0)});
    Call(*novel_object_, kSetText, {Str(kA + kI + kU + kE)});
    Frame();
    SaveBackBuffer(std::string("text_size48_") + Renderer().renderer);
    // w = 24: cells of 24 / 5 + 48 + 2 = 54 pixels from (4, 4), three columns.
    std::vector<uint32_t> pixels = BackBuffer();
    auto ink = [&](int x0, int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 48; ++y)
            for (int x = x0; x < x0 + 48; ++x) n += PixelAt(pixels, x, y) != kBlack;
        return n;
    };
    EXPECT_GT(ink(4, 4), 100);
    EXPECT_GT(ink(58, 4), 100);
    EXPECT_GT(ink(112, 4), 100);
    EXPECT_GT(ink(4, 58), 100);
    EXPECT_EQ(ink(166, 4), 0);
    EXPECT_EQ(ink(58, 58), 0);
}

// Top half red, bottom half blue.
uint32_t RedOverBlue(int, int y) { return y < 16 ? 0xFFFF0000u : 0xFF0000FFu; }

TEST_P(NovelText, AForeImageFillsTheGlyphsAndTheirOutlines) {
    WritePicture("fill.png", MakePng(32, 32, RedOverBlue));
    Call(*novel_object_, kConfigDirect,
         {Str("NovelBackType 2\nNovelForeImage fill.png\nNovelForeColor 0xFF00FF00\nNovelFramColor 0xFF00FF00"),
          Int(0)});
    Call(*novel_object_, kSetText, {Str(kA + kI + kU)});
    Frames(20);
    SaveBackBuffer(std::string("text_fill_appearing_") + Renderer().renderer);
    std::vector<uint32_t> appearing = BackBuffer();
    Frames(100);
    SaveBackBuffer(std::string("text_fill_") + Renderer().renderer);
    std::vector<uint32_t> page = BackBuffer();
    EXPECT_GT(Ink(page, 0), 40);
    int top = 0, bottom = 0;
    for (const std::vector<uint32_t>* pixels : {&appearing, &page}) {
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 200; ++x) {
                const uint32_t p = PixelAt(*pixels, x, y);
                // No green of the colours given, no white or black glyph colour.
                EXPECT_LE((p >> 8) & 0xFF, uint32_t(Tolerance())) << x << "," << y;
                if (pixels == &page && y >= 35 && y < 35 + 16 && (p & 0xFF0000)) ++top;
                if (pixels == &page && y >= 35 + 17 && y < 35 + 32 && (p & 0xFF)) ++bottom;
            }
        }
    }
    EXPECT_GT(top, 30);
    EXPECT_GT(bottom, 30);
}

TEST_P(NovelText, AScreenModeChangeShowsTheWholeText) {
    Call(*novel_object_, kSetText, {Str(kA + kI + kU + kE + kO)});
    Frames(5);
    EXPECT_EQ(IntOf(*novel_object_, kGetActive), 1);
    service_->ChangeScreenMode(true, 0);
    Frame();
    EXPECT_EQ(IntOf(*novel_object_, kGetActive), 0);
    std::vector<uint32_t> pixels = BackBuffer();
    for (int cell = 0; cell < 5; ++cell) EXPECT_GT(Ink(pixels, cell), 40) << cell;
}

TEST_P(NovelText, GlyphsLargerThanTheSlotsAreCutOnlyWhileTheyAppear) {
    // w = 100: a glyph of 200 x 200 pixels, slot pictures of 80 x 80.
    Call(*novel_object_, kConfigDirect,
         {Str("NovelBackType 2\nNovelFontSize 200\nNovelLeft 0\nNovelTop 0\nNovelRight 640\nNovelBottom 480"), Int(0)});
    Call(*novel_object_, kSetDrawSpeed, {Int(10)});
    Call(*novel_object_, kSetText, {Str(kA)});
    auto inkBeyond = [&](int edge) {
        std::vector<uint32_t> pixels = BackBuffer();
        int n = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x) n += (x >= edge || y >= edge) && PixelAt(pixels, x, y) != kBlack;
        return n;
    };
    // Appearing at the end of its time (r = 9 / 10): placed within about
    // 20 + 80 pixels across, and 80 x 1.1 high about y = 20 + 100.
    Frames(9);
    EXPECT_EQ(inkBeyond(170), 0);
    Frames(2);
    EXPECT_EQ(IntOf(*novel_object_, kGetActive), 0);
    SaveBackBuffer(std::string("text_large_") + Renderer().renderer);
    EXPECT_GT(inkBeyond(170), 100);
}

INSTANTIATE_TEST_SUITE_P(Renderers, NovelText, ::testing::ValuesIn(kRenderers), RendererName);

}  // namespace
}  // namespace rv::test
