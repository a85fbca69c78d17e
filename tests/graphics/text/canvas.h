// A coverage canvas for text tests: glyph quads drawn from a font's atlas
// as a renderer would draw them 1:1, keeping the larger coverage where
// glyphs overlap, and the box of the pixels they cover.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "graphics/text/text_layout.h"

namespace rv::graphics::text {

struct InkBox {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // right, bottom exclusive
    bool Empty() const { return right <= left; }
};

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width * height)) {}

    void Draw(const GlyphAtlas& atlas, const std::vector<GlyphQuad>& quads, int dx = 0, int dy = 0) {
        for (const GlyphQuad& q : quads) {
            const AtlasPage& page = atlas.Page(q.page);
            for (int y = 0; y < q.height; ++y)
                for (int x = 0; x < q.width; ++x) {
                    int px = q.x + dx + x, py = q.y + dy + y;
                    if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
                    uint8_t a = page.Pixels()[std::size_t(q.v + y) * std::size_t(page.Width()) + std::size_t(q.u + x)];
                    uint8_t& to = pixels_[std::size_t(py * width_ + px)];
                    to = std::max(to, a);
                }
        }
    }

    uint8_t At(int x, int y) const { return pixels_[std::size_t(y * width_ + x)]; }

    // The box of the pixels at least `threshold` covered.
    InkBox Ink(uint8_t threshold = 64) const {
        InkBox box;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) >= threshold) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace rv::graphics::text
