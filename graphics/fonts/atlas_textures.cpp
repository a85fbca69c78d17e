/*
 * Brings the texture of a glyph page level with the page on request. An unchanged version returns
 * at once, a new size makes the texture again and uploads all of it, and otherwise only the dirty
 * rectangle is expanded and uploaded.
 */
#include "graphics/fonts/atlas_textures.h"

namespace rv::graphics {

Texture* AtlasTextures::PageTexture(Device& device, text::GlyphAtlas& atlas, int index) {
    if (index < 0 || index >= atlas.PageCount()) return nullptr;
    if (pages_.size() < std::size_t(atlas.PageCount())) pages_.resize(std::size_t(atlas.PageCount()));
    Entry& entry = pages_[std::size_t(index)];
    text::AtlasPage& page = atlas.Page(index);
    if (entry.texture && entry.version == page.Version()) return entry.texture;
    text::PixelRect area = page.Dirty();
    if (!entry.texture || entry.texture->width != page.Width() || entry.texture->height != page.Height()) {
        device.DestroyTexture(entry.texture);
        entry.texture = device.CreateTexture(page.Width(), page.Height(), TextureKind::Static);
        if (!entry.texture) return nullptr;
        // The new texture has none of the older glyphs, so the dirty part alone would not do.
        area = {0, 0, page.Width(), page.Height()};
    }
    if (!area.Empty()) {
        pixels_.resize(std::size_t(area.width) * std::size_t(area.height));
        text::ExpandToArgb(page, area, false, pixels_.data(), area.width * 4);
        device.UploadArea(entry.texture, {area.x, area.y, area.width, area.height}, pixels_.data(), area.width * 4);
    }
    // The dirty area belongs to the page, so an atlas should feed one AtlasTextures only: a second
    // would miss these changes.
    page.ClearDirty();
    entry.version = page.Version();
    return entry.texture;
}

void AtlasTextures::Clear(Device* device) {
    for (Entry& entry : pages_)
        if (device) device->DestroyTexture(entry.texture);
    pages_.clear();
}

}  // namespace rv::graphics
