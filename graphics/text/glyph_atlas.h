// The glyph cache's pictures: pages of 8-bit coverage (0 transparent, 255
// covered) into which glyph bitmaps are packed in rows. A renderer keeps one
// texture per page and brings it up to date when the page's version changes:
// it re-creates the texture when the page's size changed (pages grow taller
// as glyphs arrive), else it uploads the dirty rectangle, then calls
// ClearDirty. Regions once handed out never move or change.
#pragma once

#include <cstdint>
#include <vector>

namespace rv::graphics::text {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

class AtlasPage {
public:
    AtlasPage(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row-major coverage, Width() bytes a row.
    const uint8_t* Pixels() const { return pixels_.data(); }
    // Changes whenever a pixel or the size changes. Versions are unique
    // across every page of the process, so a texture stamped with one never
    // passes for another page's.
    uint64_t Version() const { return version_; }
    // What changed since the last ClearDirty (the whole page at first and
    // after it grew).
    const PixelRect& Dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = {}; }

private:
    friend class GlyphAtlas;
    struct Shelf {
        int y, height, x;
    };
    bool Place(int width, int height, int maxHeight, PixelRect* place);
    void Write(const PixelRect& place, const uint8_t* rows, int pitch);
    void Touch(const PixelRect& area);

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    uint64_t version_ = 0;
    PixelRect dirty_;
};

// Where a glyph's bitmap lies: page -1 for a glyph with nothing to draw.
struct AtlasRegion {
    int page = -1;
    PixelRect rect;
};

class GlyphAtlas {
public:
    // Pages are `side` pixels wide and grow to `side` pixels tall.
    explicit GlyphAtlas(int side = 1024);

    // Copies a width × height bitmap (`pitch` bytes a row) into the atlas.
    // A bitmap larger than a page, or an empty one, gets page -1.
    AtlasRegion Add(int width, int height, const uint8_t* rows, int pitch);

    int PageCount() const { return int(pages_.size()); }
    const AtlasPage& Page(int index) const { return pages_[std::size_t(index)]; }
    AtlasPage& Page(int index) { return pages_[std::size_t(index)]; }

private:
    int side_;
    std::vector<AtlasPage> pages_;
};

// Writes `area` of `page` as 32-bit ARGB pixels (SDL_PIXELFORMAT_ARGB8888)
// into `target`, `pitch` bytes a row: white with the coverage as alpha, or,
// premultiplied, the coverage in all four channels.
void ExpandToArgb(const AtlasPage& page, const PixelRect& area, bool premultiplied, uint32_t* target,
                  int pitch);

}  // namespace rv::graphics::text
