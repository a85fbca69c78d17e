// FontObject: a font of the pool, made from its description with the text
// engine and drawn through the sprite batch from its atlas textures.
#pragma once

#include <cstdint>
#include <memory>

#include "contract/font_object.h"
#include "graphics/draw_context.h"
#include "graphics/fonts/atlas_textures.h"
#include "graphics/text/font.h"
#include "graphics/text/text_engine.h"
#include "graphics/text/text_layout.h"

namespace rv::graphics {

class FontEntry final : public FontObject {
public:
    FontEntry(DrawContext& context, text::TextEngine& engine);
    ~FontEntry();
    FontEntry(const FontEntry&) = delete;
    FontEntry& operator=(const FontEntry&) = delete;

    // FontObject, in its binding order.
    void DrawText(const char* text, int32_t x, int32_t y, Color colour) override;
    void DrawCharOutlined(const char* text, int32_t x, int32_t y, Color colour, Color outline) override;
    void DrawTextWrapped(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         Color colour) override;
    void DrawTextCentered(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          Color colour) override;
    void DrawTextRight(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       Color colour) override;
    const FontDesc* GetFontDesc() override { return &desc_; }
    void ReleaseImage() override;
    bool CreateFontFace(int32_t size, const char* face) override;
    int32_t GetFontSize() override { return Size(); }

    // Lets go of the face and its textures; the description stays.
    void ReleaseFont();
    // Takes `face` (cut to 31 bytes) into the description and, when it names
    // a face, makes the font again from the description.
    void TakeFace(const char* face);
    // Frees the atlas textures only (the device is going).
    void ReleaseTextures();
    int32_t Size() const { return int32_t(desc_.width); }
    // How many glyphs this font rasterised so far.
    uint64_t Rasterised() const { return font_ ? font_->RasterisedCount() : 0; }

    uint32_t useCount = 0;

private:
    // Lays out `count` bytes of `text` (-1: all) and draws it, once at each
    // offset in `outline` first when given.
    void Draw(const char* text, int count, const text::TextRect& rect, unsigned format, Color colour,
              const Color* outline);
    void QueueQuads(int dx, int dy, Color colour);

    DrawContext& context_;
    text::TextEngine& engine_;
    FontDesc desc_{};
    std::unique_ptr<text::Font> font_;
    AtlasTextures textures_;
    text::TextLayout layout_;
};

}  // namespace rv::graphics
