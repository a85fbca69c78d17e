// What the device layer hands its backend: triangles in target pixels with
// colours and texture coordinates, the blend they use and the rectangle they
// are clipped to.
#pragma once

#include <cstdint>
#include <vector>

namespace rv::graphics {

// Same layout as SDL_Vertex, so a backend on SDL_Renderer passes it through.
struct ScreenVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 20, "ScreenVertex is 20 bytes");

struct IntRect {
    int32_t x, y, w, h;
    bool operator==(const IntRect&) const = default;
    bool Empty() const { return w <= 0 || h <= 0; }
};

IntRect Intersect(const IntRect& a, const IntRect& b);
// The smallest rectangle holding both; an empty one adds nothing.
IntRect Union(const IntRect& a, const IntRect& b);
inline int64_t Area(const IntRect& r) { return r.Empty() ? 0 : int64_t(r.w) * int64_t(r.h); }
inline bool Overlap(const IntRect& a, const IntRect& b) { return !Intersect(a, b).Empty(); }
// True when `inner` lies wholly inside `outer` (an empty `inner` always does).
bool Contains(const IntRect& outer, const IntRect& inner);

// How a draw combines with the target. Alpha: straight source colour over the
// target (the result is premultiplied, as render targets keep it).
// Premultiplied: source colour already multiplied by its alpha. Custom: the
// device's source and destination factors (BlendFactor) for colour and alpha.
enum class BlendMode : uint8_t { Replace, Alpha, Premultiplied, Custom };

struct Blend {
    BlendMode mode = BlendMode::Alpha;
    uint8_t source = 0;       // BlendFactor, Custom only
    uint8_t destination = 0;  // BlendFactor, Custom only
    bool operator==(const Blend&) const = default;
};

// Triangles as indexed vertices.
struct Geometry {
    std::vector<ScreenVertex> vertices;
    std::vector<int32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

}  // namespace rv::graphics
