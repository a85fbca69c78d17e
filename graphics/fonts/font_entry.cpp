/*
 * Makes a font from its description and draws text with it through the shared sprite batch. The
 * public draw methods differ in rectangle and format flags and meet in Draw, which lays out the
 * text, updates the atlas textures, queues the glyph quads and ends the batch. A change of face
 * drops the font and its textures together, since the textures mirror that font's atlas. Without a
 * font, device or sprite no text is drawn.
 */
#include "graphics/fonts/font_entry.h"

#include <cmath>
#include <cstring>
#include <string>

#include "graphics/text/cp932_chars.h"

namespace rv::graphics {

namespace {

constexpr uint32_t kHeavyWeight = 900;
constexpr uint8_t kShiftJisCharSet = 128, kAntialiasedQuality = 4, kFixedPitch = 1;

}  // namespace

FontEntry::FontEntry(DrawContext& context, text::TextEngine& engine) : context_(context), engine_(engine) {}

FontEntry::~FontEntry() { ReleaseTextures(); }

// Only lowers the count, and stops at zero so that an extra release cannot wrap it round; the font
// and its textures stay.
void FontEntry::ReleaseImage() {
    if (useCount > 0) --useCount;
}

void FontEntry::ReleaseTextures() { textures_.Clear(context_.device); }

void FontEntry::ReleaseFont() {
    ReleaseTextures();
    font_.reset();
}

void FontEntry::TakeFace(const char* face) {
    ReleaseFont();
    std::memset(desc_.faceName, 0, sizeof desc_.faceName);
    // The field was zeroed and its last byte is left out of the copy, so the name stays
    // terminated. Unlike in CreateFontFace, the face must not be null.
    std::memcpy(desc_.faceName, face, strnlen(face, sizeof desc_.faceName - 1));
    if (!desc_.faceName[0]) return;
    // CreateFontFace sets a weight of 900, so zero shows that it has not filled this description.
    if (desc_.weight == 0) {
        // Never made: the description of size 0.
        const std::string name = desc_.faceName;
        // The name is passed as a copy because CreateFontFace clears the description before it
        // reads its argument.
        CreateFontFace(0, name.c_str());
        return;
    }
    font_ = engine_.OpenFont(desc_.faceName, desc_.height, int(desc_.width), int(desc_.weight));
}

bool FontEntry::CreateFontFace(int32_t size, const char* face) {
    ReleaseFont();
    desc_ = {};
    // The height is twice the width: size 12 asks for a height of 24 and a width of 12.
    desc_.height = 2 * size;
    desc_.width = uint32_t(size);
    desc_.weight = kHeavyWeight;
    desc_.mipLevels = 1;
    desc_.charSet = kShiftJisCharSet;
    desc_.quality = kAntialiasedQuality;
    desc_.pitchAndFamily = kFixedPitch;
    const std::size_t n = face ? strnlen(face, sizeof desc_.faceName - 1) : 0;
    if (n) std::memcpy(desc_.faceName, face, n);
    font_ = engine_.OpenFont(desc_.faceName, desc_.height, int(desc_.width), int(desc_.weight));
    return font_ != nullptr;
}

void FontEntry::QueueQuads(int dx, int dy, Color colour) {
    Device& device = *context_.device;
    Sprite& sprite = *context_.sprite;
    text::GlyphAtlas& atlas = font_->Atlas();
    Matrix transform;
    sprite.GetTransform(&transform);
    for (const text::GlyphQuad& q : layout_.quads) {
        Texture* texture = textures_.PageTexture(device, atlas, q.page);
        // A page without a texture loses its own glyphs only; the rest of the text is still drawn.
        if (!texture) continue;
        const float w = float(texture->width), h = float(texture->height);
        // Texel positions become fractions of the page: a glyph at 64, 16 wide, on a page 256 wide
        // spans 0.25 to 0.3125.
        const float uv[4] = {float(q.u) / w, float(q.v) / h, float(q.u + q.width) / w, float(q.v + q.height) / h};
        const Matrix at = MatrixMultiply(MatrixTranslation(float(q.x + dx), float(q.y + dy), 0.0f), transform);
        sprite.DrawQuad(texture, uv, float(q.width), float(q.height), at, colour);
    }
}

// Glyphs go into the sprite batch as it is (the frame's, or a render
// target's), and the batch is then closed, as the text operations always
// leave it; while it is closed they are drawn at once.
void FontEntry::Draw(const char* text, int count, const text::TextRect& rect, unsigned format, Color colour,
                     const Color* outline) {
    if (!text || !font_ || !context_.device || !context_.sprite) return;
    text::LayOutText(*font_, text::TextOf(text, count), rect, format, layout_);
    // Every page the text needs is brought up to date before any quad of it
    // is queued, so a page that grows does not leave earlier quads behind.
    for (const text::GlyphQuad& q : layout_.quads) textures_.PageTexture(*context_.device, font_->Atlas(), q.page);
    // The outline copies are queued ahead of the fill because the batch draws in order and the
    // fill has to end up on top.
    if (outline)
        for (const text::PixelOffset& offset : text::OutlineOffsets()) QueueQuads(offset.dx, offset.dy, *outline);
    QueueQuads(0, 0, colour);
    context_.sprite->End();
}

void FontEntry::DrawText(const char* text, int32_t x, int32_t y, Color colour) {
    Draw(text, -1, {x, y, x + 1000, y + 1000}, text::kFormatLeft | text::kFormatTop, colour, nullptr);
}

void FontEntry::DrawCharOutlined(const char* text, int32_t x, int32_t y, Color colour, Color outline) {
    // The box reaches two and a half font widths each way: with a width of 12 that is 30, so x 100
    // ends at 130.
    const float reach = 2.5f * float(desc_.width);
    const text::TextRect rect{x, y, int(std::trunc(float(x) + reach)), int(std::trunc(float(y) + reach))};
    // Two bytes are enough for one double-byte character.
    Draw(text, 2, rect, text::kFormatLeft | text::kFormatTop, colour, &outline);
}

void FontEntry::DrawTextWrapped(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                Color colour) {
    if (context_.sprite) {
        const Matrix identity = MatrixIdentity();
        // The rectangle is meant without the sprite transform in force. The previous transform is
        // not put back here, so callers that need it must set it again.
        context_.sprite->SetTransform(&identity);
    }
    Draw(text, -1, {left, top, right, bottom}, text::kFormatWordBreak | text::kFormatNoClip, colour, nullptr);
}

void FontEntry::DrawTextCentered(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 Color colour) {
    Draw(text, -1, {left, top, right, bottom}, text::kFormatCenter | text::kFormatVCenter | text::kFormatNoClip,
         colour, nullptr);
}

void FontEntry::DrawTextRight(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              Color colour) {
    Draw(text, -1, {left, top, right, bottom}, text::kFormatRight | text::kFormatVCenter | text::kFormatNoClip,
         colour, nullptr);
}

}  // namespace rv::graphics
