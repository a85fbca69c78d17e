// A font's glyph atlas as device textures: one texture per atlas page, kept
// up to date with the page (made again when the page grew, else the changed
// part uploaded). White with the coverage as alpha, so glyphs take the colour
// they are drawn in.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/device/device.h"
#include "graphics/text/glyph_atlas.h"

namespace rv::graphics {

class AtlasTextures {
public:
    AtlasTextures() = default;
    AtlasTextures(const AtlasTextures&) = delete;
    AtlasTextures& operator=(const AtlasTextures&) = delete;

    // The texture of page `index`, brought up to date; null when it cannot
    // be made.
    Texture* PageTexture(Device& device, text::GlyphAtlas& atlas, int index);
    // Frees every texture (they are made again when next needed).
    void Clear(Device* device);

private:
    struct Entry {
        Texture* texture = nullptr;
        uint64_t version = 0;
    };
    std::vector<Entry> pages_;
    std::vector<uint32_t> pixels_;
};

}  // namespace rv::graphics
