/*
 * Packs coverage bitmaps into pages and records what changed. GlyphAtlas::Add tries only the
 * newest page and opens another when that is full. Within a page, Place reserves room on a shelf,
 * Write copies the rows there, and Touch widens the dirty rectangle and takes a new version.
 * ExpandToArgb turns stored coverage into texture pixels.
 */
#include "graphics/text/glyph_atlas.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace rv::graphics::text {

namespace {

// Each glyph keeps a one-pixel transparent margin on every side, so that
// filtered sampling at a region's edge never picks up a neighbour.
constexpr int kMargin = 1;
constexpr int kFirstHeight = 64;

uint64_t NextVersion() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    // A cleared rectangle sits at 0,0 and would otherwise stretch the union to the page's corner.
    if (a.Empty()) return b;
    int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {x, y, right - x, bottom - y};
}

}  // namespace

AtlasPage::AtlasPage(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height)) {
    Touch({0, 0, width, height});
}

void AtlasPage::Touch(const PixelRect& area) {
    dirty_ = Union(dirty_, area);
    version_ = NextVersion();
}

// First fit among the rows of glyphs of about this height, else a new row
// below the last, growing the page (doubling its height) when needed.
bool AtlasPage::Place(int width, int height, int maxHeight, PixelRect* place) {
    // Only the right and bottom margins are added; the left and top ones come from the neighbour
    // before or the page's edge.
    const int w = width + kMargin, h = height + kMargin;
    for (Shelf& shelf : shelves_) {
        // The upper bound keeps small glyphs from wasting tall shelves: an h of 20 takes shelves
        // 20 to 27 high.
        if (shelf.height >= h && shelf.height <= h + h / 4 + 2 && shelf.x + w <= width_) {
            *place = {shelf.x, shelf.y, width, height};
            shelf.x += w;
            return true;
        }
    }
    const int top = shelves_.empty() ? kMargin : shelves_.back().y + shelves_.back().height;
    if (kMargin + w > width_ || top + h > maxHeight) return false;
    if (top + h > height_) {
        int grown = height_;
        while (grown < top + h) grown *= 2;
        grown = std::min(grown, maxHeight);
        // The width stays the same, so stored rows keep their offsets and the new ones are
        // appended as zeros.
        pixels_.resize(std::size_t(width_) * std::size_t(grown));
        Touch({0, 0, width_, grown});
        height_ = grown;
    }
    shelves_.push_back({top, h, kMargin + w});
    *place = {kMargin, top, width, height};
    return true;
}

void AtlasPage::Write(const PixelRect& place, const uint8_t* rows, int pitch) {
    for (int y = 0; y < place.height; ++y)
        std::memcpy(&pixels_[std::size_t(place.y + y) * std::size_t(width_) + std::size_t(place.x)],
                    rows + std::ptrdiff_t(y) * pitch, std::size_t(place.width));
    Touch(place);
}

GlyphAtlas::GlyphAtlas(int side) : side_(std::max(side, 16)) {}

AtlasRegion GlyphAtlas::Add(int width, int height, const uint8_t* rows, int pitch) {
    AtlasRegion region;
    // What passes this test fits an empty page, so the second Place below cannot fail and its
    // result is not checked.
    if (width <= 0 || height <= 0 || width + 2 * kMargin > side_ || height + 2 * kMargin > side_) return region;
    PixelRect place;
    if (pages_.empty() || !pages_.back().Place(width, height, side_, &place)) {
        pages_.emplace_back(side_, std::min(kFirstHeight, side_));
        pages_.back().Place(width, height, side_, &place);
    }
    region.page = int(pages_.size()) - 1;
    region.rect = place;
    pages_.back().Write(place, rows, pitch);
    return region;
}

void ExpandToArgb(const AtlasPage& page, const PixelRect& area, bool premultiplied, uint32_t* target,
                  int pitch) {
    for (int y = 0; y < area.height; ++y) {
        const uint8_t* from = page.Pixels() + std::size_t(area.y + y) * std::size_t(page.Width()) + area.x;
        // The pitch counts bytes, not pixels, hence the step through a byte pointer.
        auto* to = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) + std::ptrdiff_t(y) * pitch);
        for (int x = 0; x < area.width; ++x) {
            uint32_t a = from[x];
            // Coverage 0x80 becomes 0x80808080 premultiplied, else 0x80FFFFFF.
            to[x] = premultiplied ? a * 0x01010101u : (a << 24) | 0x00FFFFFFu;
        }
    }
}

}  // namespace rv::graphics::text
