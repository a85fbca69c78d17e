#include <gtest/gtest.h>

#include <string>

#include "graphics/text/cp932_chars.h"
#include "graphics/text/text_engine.h"
#include "graphics/text/text_layout.h"
#include "platform/text.h"

namespace rv::graphics::text {
namespace {

const std::string kDefaultFace = platform::Utf8ToCp932("HGP創英角ﾎﾟｯﾌﾟ体");

class FontTest : public testing::Test {
protected:
    // As the font operations create them: cell height 2 × size, width size, heavy.
    std::unique_ptr<Font> Open(const std::string& cp932Family, int size = 16) {
        return engine.OpenFont(cp932Family, 2 * size, size, 900);
    }
    TextEngine engine;
};

TEST_F(FontTest, FacesThatAreNotInstalledFallBackToTheGuaranteedFace) {
    for (const std::string& name : {kDefaultFace, std::string("No Such Face 7"), std::string(),
                                    std::string("DejaVu Sans:weight=0")}) {
        std::unique_ptr<Font> font = Open(name);
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(font->Face().family, kGuaranteedFamily) << name;
        EXPECT_TRUE(font->Face().fellBack) << name;
        // The guaranteed face has no heavy weight of its own.
        EXPECT_TRUE(font->Emboldened());
    }
}

TEST_F(FontTest, InstalledFacesAreFoundByFamilyName) {
    // Its Japanese name, as a script writes it in CP932; case and blanks do not matter.
    for (const char* utf8 : {"IPA Pゴシック", "ipapgothic"}) {
        std::unique_ptr<Font> font = Open(platform::Utf8ToCp932(utf8));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Face().family, kGuaranteedFamily) << utf8;
        EXPECT_FALSE(font->Face().fellBack) << utf8;
    }
    // A family with a bold face of its own is drawn with it, not emboldened.
    std::unique_ptr<Font> dejavu = Open("DejaVu Sans");
    ASSERT_TRUE(dejavu);
    EXPECT_EQ(dejavu->Face().family, "DejaVu Sans");
    EXPECT_GE(dejavu->FaceWeight(), 700);
    EXPECT_FALSE(dejavu->Emboldened());
    // A regular weight is not emboldened either.
    std::unique_ptr<Font> regular = engine.OpenFont("IPAPGothic", 32, 16, 400);
    ASSERT_TRUE(regular);
    EXPECT_FALSE(regular->Emboldened());
}

TEST_F(FontTest, CellMetricsFollowTheDescription) {
    std::unique_ptr<Font> font = Open(kDefaultFace, 16);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Metrics().lineHeight, 32);
    EXPECT_EQ(font->Metrics().ascent + font->Metrics().descent, 32);
    // A full-width character is 2 × size wide, a half-width one size wide
    // (the kana and Latin letters of the proportional face vary).
    EXPECT_EQ(font->GlyphOf(0x8ABF).advance, 32);  // 漢
    EXPECT_EQ(font->GlyphOf(0xB1).advance, 16);    // ｱ
}

// A page of the kind a novel shows: kana, kanji, full-width and one-byte
// characters, half-width katakana and punctuation.
TEST_F(FontTest, JapanesePageDrawsEveryGlyphWithTheGuaranteedFace) {
    const std::string page = platform::Utf8ToCp932(
        "吾輩は猫である。名前はまだ無い。「どこで生れたか、とんと見当がつかぬ」\r\n"
        "ＡＢＣ　１２３！？　ｱｲｳｴｵﾞ　カタカナ・ひらがな〜♪※→\r\n"
        "Hello, World! 0123456789 (test) [ok] {x} @#$%&*+-=/<>");
    std::unique_ptr<Font> font = Open(kDefaultFace);
    ASSERT_TRUE(font);
    std::vector<uint16_t> codes;
    DecodeCp932(page, codes);
    for (uint16_t code : codes) {
        const Glyph& glyph = font->GlyphOf(code);
        SCOPED_TRACE(testing::Message() << std::hex << code);
        EXPECT_FALSE(glyph.missing);
        EXPECT_FALSE(glyph.filled);
        if (glyph.classes & kClassControl) continue;  // the line breaks
        EXPECT_GT(glyph.advance, 0);
        if (code != ' ' && code != 0x8140) {
            EXPECT_GE(glyph.region.page, 0);
        }
    }
    // The full-width space draws nothing but takes a full-width cell.
    EXPECT_EQ(font->GlyphOf(0x8140).region.page, -1);
    EXPECT_EQ(font->GlyphOf(0x8140).advance, 32);
}

TEST_F(FontTest, GlyphsTheNamedFaceLacksComeFromTheFallbackFace) {
    std::unique_ptr<Font> font = Open("DejaVu Sans");
    ASSERT_TRUE(font);
    const Glyph& latin = font->GlyphOf('A');
    const Glyph& kanji = font->GlyphOf(0x8ABF);  // 漢
    EXPECT_FALSE(latin.filled);
    EXPECT_TRUE(kanji.filled);
    EXPECT_FALSE(kanji.missing);
    EXPECT_GE(kanji.region.page, 0);
}

TEST_F(FontTest, EachGlyphIsRasterisedOnce) {
    std::unique_ptr<Font> font = Open(kDefaultFace);
    ASSERT_TRUE(font);
    const std::string line = platform::Utf8ToCp932("今日は良い天気ですね。Hello!");
    TextLayout layout;
    LayOutText(*font, line, {0, 0, 800, 100}, kFormatLeft, layout);
    const uint64_t rasterised = font->RasterisedCount();
    EXPECT_EQ(rasterised, 16u);  // the distinct characters: 今日は良い天気ですね。 and Helo!
    const uint64_t version = font->Atlas().Page(0).Version();
    for (int frame = 0; frame < 3; ++frame) LayOutText(*font, line, {0, 0, 800, 100}, kFormatLeft, layout);
    EXPECT_EQ(font->RasterisedCount(), rasterised);
    EXPECT_EQ(font->Atlas().Page(0).Version(), version);  // nothing new to upload
}

}  // namespace
}  // namespace rv::graphics::text
