/*
 * Checks where text layout puts lines and glyphs: alignment, wrapping, line breaks, clipping,
 * cut-off text and hostile input. Each test gets a fresh engine, font and layout from the fixture,
 * and its UTF-8 literals become CP932 before they are laid out. Lines are judged by their boxes,
 * by their text turned back into UTF-8, or by the ink their quads leave on a canvas. The fixture
 * has one result object, so a new layout replaces what an earlier reference showed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "graphics/text/cp932_chars.h"
#include "graphics/text/text_engine.h"
#include "graphics/text/text_layout.h"
#include "platform/text.h"
#include "tests/graphics/text/canvas.h"

namespace rv::graphics::text {
namespace {

// Half an em in pixels: the font is opened at 2 * kSize = 32, so a kanji is 32 wide and ten of
// them take 320.
constexpr int kSize = 16;

class TextLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use the font
        // without checking it again.
        font = engine.OpenFont(platform::Utf8ToCp932("HGP創英角ﾎﾟｯﾌﾟ体"), 2 * kSize, kSize, 900);
        ASSERT_TRUE(font);
    }
    // Returns the shared member, not a copy. A test that needs two results at once must use up the
    // first before the next call, or lay out into a TextLayout of its own.
    const TextLayout& Lay(const char* utf8, TextRect rect, unsigned format) {
        LayOutText(*font, platform::Utf8ToCp932(utf8), rect, format, layout);
        return layout;
    }
    InkBox InkOf(const TextLayout& l) {
        Canvas canvas(1000, 700);
        canvas.Draw(font->Atlas(), l.quads);
        return canvas.Ink();
    }
    // The text of line i, back in UTF-8.
    std::string LineText(std::size_t i) {
        // Codes above 0xFF are double-byte characters and go back as lead byte, then trail byte:
        // 0x82A0 becomes 0x82 0xA0. The line covers codes from begin up to, but not including,
        // end.
        std::string cp932;
        for (std::size_t k = layout.lines[i].begin; k < layout.lines[i].end; ++k) {
            uint16_t c = layout.codes[k];
            if (c > 0xFF) cp932 += char(c >> 8);
            cp932 += char(c & 0xFF);
        }
        return platform::Cp932ToUtf8(cp932);
    }
    // Declared before the font, so it is destroyed after it.
    TextEngine engine;
    std::unique_ptr<Font> font;
    TextLayout layout;
};

TEST_F(TextLayoutTest, CentredTextIsCentredInItsRectangle) {
    const TextRect rect{100, 50, 501, 250};
    for (const char* text : {"口口口", "HOH", "中央に"}) {
        SCOPED_TRACE(text);
        const TextLayout& l = Lay(text, rect, kFormatCenter | kFormatVCenter | kFormatNoClip);
        ASSERT_EQ(l.lines.size(), 1u);
        const LineBox& line = l.lines[0];
        // The space left and right may differ by one pixel when the remainder is odd: three kanji
        // take 96 of the 401 pixels, leaving 305, which splits into 152 and 153.
        EXPECT_LE(std::abs((line.left - rect.left) - (rect.right - line.left - line.width)), 1);
        EXPECT_LE(std::abs((line.top - rect.top) - (rect.bottom - line.top - font->Metrics().lineHeight)), 1);
    }
    // Glyphs drawn symmetric about their middle have their ink centred too.
    for (const char* text : {"口口口", "HOH"}) {
        InkBox ink = InkOf(Lay(text, rect, kFormatCenter | kFormatVCenter | kFormatNoClip));
        EXPECT_LE(std::abs((ink.left - rect.left) - (rect.right - ink.right)), 1) << text;
    }
}

TEST_F(TextLayoutTest, CentringCentresEachLineAndTheBlockOfLines) {
    const TextRect rect{0, 0, 400, 300};
    const TextLayout& l = Lay("ab\r\ncdefgh", rect, kFormatCenter | kFormatVCenter | kFormatNoClip);
    ASSERT_EQ(l.lines.size(), 2u);
    // Twice the line's middle is compared with the full width of 400, which avoids halving an odd
    // line width.
    for (const LineBox& line : l.lines) EXPECT_LE(std::abs(2 * line.left + line.width - 400), 1);
    const int lineHeight = font->Metrics().lineHeight;
    // The two lines are centred as one block. With a line height of 32, for example, the tops
    // would be (300 - 64) / 2 = 118 and 150.
    EXPECT_EQ(l.lines[0].top, (300 - 2 * lineHeight) / 2);
    EXPECT_EQ(l.lines[1].top, l.lines[0].top + lineHeight);
}

TEST_F(TextLayoutTest, RightAlignedTextEndsAtTheRightEdge) {
    const TextRect rect{20, 10, 420, 110};
    for (const char* text : {"右寄せ", "Right", "１２３ yen"}) {
        SCOPED_TRACE(text);
        const TextLayout& l = Lay(text, rect, kFormatRight | kFormatVCenter | kFormatNoClip);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_EQ(l.lines[0].left + l.lines[0].width, rect.right);
        InkBox ink = InkOf(l);
        EXPECT_LE(ink.right, rect.right);
        // The pen ends exactly on the edge, but a glyph may have blank columns on its right, so
        // the ink may stop up to four pixels short.
        EXPECT_GE(ink.right, rect.right - 4);
    }
}

TEST_F(TextLayoutTest, WordBreakWrapsEnglishAtSpacesWithinTheWidth) {
    // 200 pixels wide and of no height: the lines run on below the bottom, and kFormatNoClip keeps
    // their quads for the ink check at the end.
    const TextRect rect{30, 20, 230, 20};
    const char* text = "The quick brown fox jumps over the lazy dog again and again";
    const TextLayout& l = Lay(text, rect, kFormatWordBreak | kFormatNoClip);
    ASSERT_GT(l.lines.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        EXPECT_LE(l.lines[i].width, 200) << i;
        EXPECT_EQ(l.lines[i].left, rect.left);
        EXPECT_EQ(l.lines[i].top, rect.top + int(i) * font->Metrics().lineHeight);
        // The next word would not have fitted: a line is never ended early.
        if (i + 1 < l.lines.size()) {
            // LineText reads the fixture's layout, which l still refers to, so the trial line goes
            // into a separate probe. Its rectangle is wide enough that nothing wraps, and only the
            // measured width is used.
            std::string next = LineText(i + 1);
            std::string nextWord = next.substr(0, next.find(' '));
            TextLayout probe;
            LayOutText(*font, LineText(i) + " " + nextWord, {0, 0, 10000, 0}, kFormatLeft, probe);
            EXPECT_GT(probe.lines[0].width, 200) << i;
        }
        // The space at a wrap belongs to neither line, so one is put back between lines. A lost,
        // doubled or split word would make the result differ from the text.
        joined += (i ? " " : "") + LineText(i);
    }
    EXPECT_EQ(joined, text);  // words are whole, and only the spaces at the wraps are gone
    // Ink may reach past the pen by a side bearing.
    InkBox ink = InkOf(l);
    EXPECT_GE(ink.left, rect.left - 2);
    EXPECT_LE(ink.right, rect.right + 2);
}

TEST_F(TextLayoutTest, WordBreakWrapsJapaneseBetweenAnyCharactersButNotBeforeAStop) {
    struct Case {
        const char *text, *first, *second;
    } cases[] = {
        {"東西南北春夏秋冬山川日月火水木金土天地人", "東西南北春夏秋冬山川", "日月火水木金土天地人"},
        // A stop that would start a line takes the character before it along;
        {"東西南北春夏秋冬山川。日月火水", "東西南北春夏秋冬山", "川。日月火水"},
        // an opening bracket goes to the line of what it opens;
        {"東西南北春夏秋冬山「川」", "東西南北春夏秋冬山", "「川」"},
        // an English word after Japanese text moves to the next line whole.
        {"東西南北春夏秋冬lovely", "東西南北春夏秋冬", "lovely"},
    };
    // Ten kanji (each a full em wide) fill the width exactly.
    const TextRect rect{0, 0, 10 * 2 * kSize, 0};
    // The width holds ten characters. In the second case the stop would be the eleventh, so the
    // first line keeps nine. In the third the bracket would fit as the tenth but moves down. In
    // the fourth eight kanji take 256, and the word does not fit in the remaining 64.
    for (const Case& c : cases) {
        Lay(c.text, rect, kFormatWordBreak | kFormatNoClip);
        ASSERT_EQ(layout.lines.size(), 2u) << c.text;
        EXPECT_EQ(LineText(0), c.first);
        EXPECT_EQ(LineText(1), c.second);
    }
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineIsCutWhereItPassesTheEdge) {
    const TextRect rect{0, 0, 100, 0};
    const char* word = "Supercalifragilisticexpialidocious";
    Lay(word, rect, kFormatWordBreak | kFormatNoClip);
    ASSERT_GT(layout.lines.size(), 1u);
    // Joined without spaces, unlike wrapped words: a cut inside a word must neither drop nor add a
    // character.
    std::string joined;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        EXPECT_LE(layout.lines[i].width, 100);
        joined += LineText(i);
    }
    EXPECT_EQ(joined, word);
    // Narrower than any character: one character a line.
    Lay("あい", {0, 0, 5, 0}, kFormatWordBreak | kFormatNoClip);
    EXPECT_EQ(layout.lines.size(), 2u);
}

TEST_F(TextLayoutTest, WordBreakWithoutAWidthKeepsLinesWhole) {
    // List rows are drawn with right and bottom 0.
    const TextLayout& l = Lay("List item number one", {50, 10, 0, 0}, kFormatWordBreak | kFormatNoClip);
    // Here right - left is -50. A width that is not positive must not count as a limit, or the row
    // would break up.
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].left, 50);
    EXPECT_EQ(l.lines[0].top, 10);
    EXPECT_FALSE(l.quads.empty());
}

TEST_F(TextLayoutTest, LineBreaksInTheText) {
    // CR LF counts as one break, while LF or CR alone is a break too. A break at the end opens no
    // further line, so "a\n" has one line, but breaks at the start leave empty lines that take
    // their full height: in "\n\nb" the b is on the third.
    struct Case {
        const char* text;
        std::size_t lines;
    } cases[] = {{"a\r\nb\nc\rd", 4}, {"a\n", 1}, {"\n\nb", 3}, {"\r\n", 1}, {"", 0}};
    const int lineHeight = font->Metrics().lineHeight;
    for (const Case& c : cases) {
        const TextLayout& l = Lay(c.text, {0, 0, 1000, 1000}, kFormatLeft);
        ASSERT_EQ(l.lines.size(), c.lines) << c.text;
        for (std::size_t i = 0; i < l.lines.size(); ++i) EXPECT_EQ(l.lines[i].top, int(i) * lineHeight);
    }
    // Laid out again because the loop ended with the empty text, and LineText reads the latest
    // layout.
    Lay("a\r\nb\nc\rd", {0, 0, 1000, 1000}, kFormatLeft);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(LineText(i), std::string(1, "abcd"[i]));
}

TEST_F(TextLayoutTest, GlyphsSitInTheirCell) {
    // The g reaches below the baseline and the ring of the Å rises high, so both ends of the cell
    // are tried.
    const TextLayout& l = Lay("あ漢gÅ", {10, 10, 1010, 1010}, kFormatLeft);
    InkBox ink = InkOf(l);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + font->Metrics().lineHeight + 1);
    EXPECT_GE(ink.left, 10);
}

TEST_F(TextLayoutTest, WithoutNoClipNothingIsDrawnOutsideTheRectangle) {
    const char* text = "切り抜きclip\r\n二行目";
    const TextRect clip{40, 5, 110, 40};
    Canvas whole(400, 200), clipped(400, 200);
    // Drawn before the second Lay call, which overwrites these quads.
    whole.Draw(font->Atlas(), Lay(text, clip, kFormatNoClip).quads);
    clipped.Draw(font->Atlas(), Lay(text, clip, kFormatLeft).quads);
    int inside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            // Inside the rectangle clipping must not shift or change a pixel; outside, nothing may
            // be left. Right and bottom are exclusive.
            ASSERT_EQ(clipped.At(x, y), in ? whole.At(x, y) : 0) << x << "," << y;
            inside += in && whole.At(x, y) > 0;
        }
    // Without ink inside the rectangle the comparison would pass on two blank canvases.
    EXPECT_GT(inside, 100);
}

// Rectangles from damaged data reach the 32-bit limits; laying text out in
// them must not overflow (the sanitizer build checks), and a rectangle with
// the origin inside still draws at its left edge.
TEST_F(TextLayoutTest, ExtremeRectanglesLayOutWithoutOverflow) {
    // The width hi - lo is 4294967295, which does not fit in 32 bits, and the swapped rectangle
    // gives the same distance as a negative width.
    const int lo = INT32_MIN, hi = INT32_MAX;
    const TextRect rects[] = {{lo, lo, hi, hi}, {hi, hi, lo, lo}, {0, 0, hi, hi}, {lo, 0, 0, hi}};
    for (const TextRect& r : rects)
        for (unsigned format : {unsigned(kFormatLeft), kFormatCenter | kFormatVCenter | kFormatNoClip,
                                kFormatRight | kFormatVCenter | kFormatNoClip, kFormatWordBreak | kFormatNoClip}) {
            const TextLayout& l = Lay("端の\r\nrect", r, format);
            EXPECT_EQ(l.lines.size(), 2u) << format;
        }
    const TextLayout& l = Lay("A", {0, 0, hi, hi}, kFormatLeft);
    ASSERT_FALSE(l.quads.empty());
    // The first glyph may start a little right of the edge, but by less than half an em.
    EXPECT_LT(l.quads[0].x, kSize);
}

TEST_F(TextLayoutTest, TwoByteCountDrawsOnlyTheFirstDoubleByteCharacter) {
    const std::string text = platform::Utf8ToCp932("あいう");
    const int x = 100, y = 100, cell = int(2.5 * kSize);
    // The count is in bytes, not characters: two bytes are 0x82 0xA0, the first kana. The 40-pixel
    // cell is wider than the 32-pixel character, so clipping is not what removes the rest.
    LayOutText(*font, TextOf(text.c_str(), 2), {x, y, x + cell, y + cell}, kFormatLeft, layout);
    ASSERT_EQ(layout.quads.size(), 1u);
    EXPECT_EQ(layout.codes, std::vector<uint16_t>{0x82A0});
    // A one-byte character and half of the next: the whole character only.
    const std::string cut = platform::Utf8ToCp932("Aあ");
    // The two bytes are A and the lead byte 0x82. With its trail byte cut off, the lead must give
    // no code.
    LayOutText(*font, TextOf(cut.c_str(), 2), {x, y, x + cell, y + cell}, kFormatLeft, layout);
    EXPECT_EQ(layout.codes, std::vector<uint16_t>{'A'});
}

TEST_F(TextLayoutTest, OutlineCopiesGoToTheEightNeighbours) {
    std::set<std::pair<int, int>> seen;
    for (PixelOffset o : OutlineOffsets()) {
        EXPECT_LE(std::abs(o.dx), 1);
        EXPECT_LE(std::abs(o.dy), 1);
        EXPECT_FALSE(o.dx == 0 && o.dy == 0);
        seen.insert({o.dx, o.dy});
    }
    // The set drops duplicates, and the checks above allow just eight different offsets, so a size
    // of 8 proves that no neighbour is missing.
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(OutlineOffsets()[0].dx, 0);  // θ = 0: straight down
    EXPECT_EQ(OutlineOffsets()[0].dy, 1);
}

TEST_F(TextLayoutTest, DamagedTextLaysOutWithinTheAtlas) {
    // A fixed seed makes a failing round repeat in the next run.
    std::mt19937 random(12);
    const unsigned formats[] = {kFormatLeft, kFormatWordBreak | kFormatNoClip,
                                kFormatCenter | kFormatVCenter | kFormatNoClip,
                                kFormatRight | kFormatVCenter | kFormatNoClip};
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 300, '\0');
        // Values run from 1 to 255, so no zero byte occurs, while lead bytes without a valid trail
        // byte do. The width below runs from -50 to 349, which includes empty and reversed
        // rectangles.
        for (char& b : bytes) b = char(random() % 255 + 1);
        int width = int(random() % 400) - 50;
        LayOutText(*font, bytes, {0, 0, width, 100}, formats[round % 4], layout);
        for (const GlyphQuad& q : layout.quads) {
            // Checked first and fatally, because the next line fetches the page by this number.
            ASSERT_LT(q.page, font->Atlas().PageCount());
            const AtlasPage& page = font->Atlas().Page(q.page);
            ASSERT_GE(q.u, 0);
            ASSERT_GE(q.v, 0);
            ASSERT_LE(q.u + q.width, page.Width());
            ASSERT_LE(q.v + q.height, page.Height());
        }
    }
}

}  // namespace
}  // namespace rv::graphics::text
