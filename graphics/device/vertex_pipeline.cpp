/*
 * Turns vertex buffers and single quads into screen triangles appended to a Geometry. Corners are
 * read or transformed into clip space, their texture coordinates moved into one repeat, and the
 * polygon clipped if a corner lies outside; what is left is mapped to pixels and split into a fan
 * around its first vertex. Pre-transformed input takes the same path without the matrix, the
 * clipping and the divide by w. Rectangles that were not clipped may then be snapped to whole
 * pixels. No state is kept between calls, and earlier contents of the output stay as they were.
 */
#include "graphics/device/vertex_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rv::graphics {

namespace {

// A vertex in clip space (x, y, z, w), or in target pixels when `screen`.
struct ClipVertex {
    float x, y, z, w;
    uint32_t colour;
    float u, v;
};

// Points let through by clipping have a w of about this or more, so the divide in ToScreen does
// not meet zero or a negative w.
constexpr float kMinimumW = 1e-5f;

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    // Each byte of the packed colour is blended on its own, so nothing carries into its neighbour.
    // From 0 to 255 at t 0.5 gives 127.5, rounded to 128.
    auto channel = [t](uint32_t p, uint32_t q, int shift) {
        float c = float((p >> shift) & 0xFF) + (float((q >> shift) & 0xFF) - float((p >> shift) & 0xFF)) * t;
        return uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
    };
    ClipVertex r;
    r.x = mix(a.x, b.x), r.y = mix(a.y, b.y), r.z = mix(a.z, b.z), r.w = mix(a.w, b.w);
    r.u = mix(a.u, b.u), r.v = mix(a.v, b.v);
    r.colour = channel(a.colour, b.colour, 0) | channel(a.colour, b.colour, 8) | channel(a.colour, b.colour, 16) |
               channel(a.colour, b.colour, 24);
    return r;
}

// Signed distances to the planes a visible point is inside of: w above 0,
// 0 <= z <= w.
float PlaneDistance(const ClipVertex& v, int plane) {
    switch (plane) {
        case 0: return v.w - kMinimumW;
        case 1: return v.z;
        default: return v.w - v.z;
    }
}

bool Inside(const ClipVertex& v) {
    return PlaneDistance(v, 0) >= 0.0f && PlaneDistance(v, 1) >= 0.0f && PlaneDistance(v, 2) >= 0.0f;
}

// Sutherland-Hodgman against the three planes; `count` in and out.
int ClipPolygon(ClipVertex* polygon, int count) {
    // A plane adds at most one vertex to a convex polygon, so a quad grows to 4 + 3 = 7 at most.
    // The caller's array is written back to and needs the same room.
    ClipVertex scratch[9];
    for (int plane = 0; plane < 3 && count > 0; ++plane) {
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& a = polygon[i];
            const ClipVertex& b = polygon[(i + 1) % count];
            const float da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
            if (da >= 0.0f) scratch[out++] = a;
            // The two distances lie on different sides, so da - db is not zero and t falls within
            // 0..1: da 1 and db -3 give t 0.25.
            if ((da >= 0.0f) != (db >= 0.0f)) scratch[out++] = Lerp(a, b, da / (da - db));
        }
        count = out;
        std::memcpy(polygon, scratch, sizeof(ClipVertex) * std::size_t(count));
    }
    return count;
}

// Texture coordinates repeat past 0..1 (the sampler wraps). A primitive
// whose coordinates lie within one repeat is moved into 0..1, which draws the
// same texels; others are clamped at the edge.
void WrapIntoUnit(ClipVertex* v, int count) {
    float minU = v[0].u, maxU = v[0].u, minV = v[0].v, maxV = v[0].v;
    for (int k = 1; k < count; ++k) {
        minU = std::min(minU, v[k].u), maxU = std::max(maxU, v[k].u);
        minV = std::min(minV, v[k].v), maxV = std::max(maxV, v[k].v);
    }
    // One shift serves the whole primitive, as shifting vertices singly would change the texels
    // between them. A u range of 2.25 to 3 has floor 2 and becomes 0.25 to 1; a range of 0.5 to
    // 1.5 has floor 0, stays, and is clamped later in ToScreen.
    const float repeatU = std::floor(minU), repeatV = std::floor(minV);
    const bool shiftU = repeatU != 0.0f && maxU <= repeatU + 1.0f;
    const bool shiftV = repeatV != 0.0f && maxV <= repeatV + 1.0f;
    if (!shiftU && !shiftV) return;
    for (int k = 0; k < count; ++k) {
        if (shiftU) v[k].u -= repeatU;
        if (shiftV) v[k].v -= repeatV;
    }
}

// Removes small float errors left by the divide and the viewport mapping: 99.9995 becomes 100,
// while 99.99 stays as it is.
float Snap(float c) {
    const float rounded = std::round(c);
    return std::fabs(c - rounded) < 1e-3f ? rounded : c;
}

ScreenVertex ToScreen(const ClipVertex& c, bool screen, const Viewport& viewport) {
    ScreenVertex s;
    if (screen) {
        s.x = c.x;
        s.y = c.y;
    } else {
        const float x = c.x / c.w, y = c.y / c.w;
        // Clip space has y pointing up and pixels have it pointing down, hence 1 - y below. In an
        // 800 x 600 viewport at 0, 0 the point x 0, y 0.5 lands on 400, 150.
        s.x = float(viewport.x) + (x + 1.0f) * float(viewport.width) * 0.5f;
        s.y = float(viewport.y) + (1.0f - y) * float(viewport.height) * 0.5f;
    }
    s.x = Snap(s.x);
    s.y = Snap(s.y);
    s.a = uint8_t(c.colour >> 24);
    s.r = uint8_t(c.colour >> 16);
    s.g = uint8_t(c.colour >> 8);
    s.b = uint8_t(c.colour);
    // Texture coordinates stay within 0..1, as the renderers require.
    s.u = std::clamp(c.u, 0.0f, 1.0f);
    s.v = std::clamp(c.v, 0.0f, 1.0f);
    return s;
}

// Row vector times matrix with an implied fourth component of 1, so row 3 of the matrix holds the
// translation.
ClipVertex Transform(const float* p, const Matrix& m) {
    ClipVertex c{};
    c.x = p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + m.m[3][0];
    c.y = p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + m.m[3][1];
    c.z = p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + m.m[3][2];
    c.w = p[0] * m.m[0][3] + p[1] * m.m[1][3] + p[2] * m.m[2][3] + m.m[3][3];
    return c;
}

// The caller must have checked the index against the count and the stride against VertexSize.
// Fields are copied with memcpy because nothing here guarantees that a vertex is aligned.
ClipVertex ReadVertex(const VertexSource& source, uint32_t index, const Matrix& m) {
    const uint8_t* at = source.data + std::size_t(index) * source.stride;
    float position[4];
    const bool screen = source.format & kFvfXyzRhw;
    std::memcpy(position, at, sizeof(float) * (screen ? 4 : 3));
    ClipVertex c;
    if (screen) {
        // The z and the fourth value of a pre-transformed position are dropped; such vertices are
        // neither clipped nor divided.
        c = ClipVertex{position[0], position[1], 0.0f, 1.0f, 0, 0, 0};
    } else {
        c = Transform(position, m);
    }
    // Optional fields follow the position without gaps: after a 12-byte position the colour is at
    // 12 and the texture coordinates at 16, or at 12 when there is no colour.
    std::size_t offset = screen ? 16 : 12;
    c.colour = 0xFFFFFFFFu;
    if (source.format & kFvfDiffuse) {
        std::memcpy(&c.colour, at + offset, 4);
        offset += 4;
    }
    c.u = c.v = 0.0f;
    if (source.format & kFvfTex1) {
        std::memcpy(&c.u, at + offset, 4);
        std::memcpy(&c.v, at + offset + 4, 4);
    }
    return c;
}

// Moves an axis-aligned rectangle drawn 1:1 from a texture onto whole
// pixels, so each texel lands on one pixel whatever the rounding before.
void SnapRectangle(ScreenVertex* v, int32_t textureWidth, int32_t textureHeight) {
    if (textureWidth <= 0 || textureHeight <= 0) return;
    float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    float minU = v[0].u, maxU = v[0].u, minV = v[0].v, maxV = v[0].v;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
        minU = std::min(minU, v[i].u), maxU = std::max(maxU, v[i].u);
        minV = std::min(minV, v[i].v), maxV = std::max(maxV, v[i].v);
    }
    constexpr float kTolerance = 1e-2f;
    for (int i = 0; i < 4; ++i) {
        // Each corner must lie on an extreme of both axes. A square turned by 45 degrees fails,
        // since its top corner is halfway between minX and maxX.
        const bool onX = std::fabs(v[i].x - minX) < kTolerance || std::fabs(v[i].x - maxX) < kTolerance;
        const bool onY = std::fabs(v[i].y - minY) < kTolerance || std::fabs(v[i].y - maxY) < kTolerance;
        if (!onX || !onY) return;
    }
    // The size in pixels must equal the size in texels: u from 0 to 0.5 of a texture 128 wide
    // needs a width of 64. Scaled rectangles keep their fractional positions.
    if (std::fabs((maxX - minX) - (maxU - minU) * float(textureWidth)) > kTolerance ||
        std::fabs((maxY - minY) - (maxV - minV) * float(textureHeight)) > kTolerance)
        return;
    // All corners move by the same offset before rounding, which keeps the size. Edges at -0.5 and
    // 63.5 become -1 and 63, still 64 apart; rounded singly they would be -1 and 64.
    const float dx = std::round(minX) - minX, dy = std::round(minY) - minY;
    for (int i = 0; i < 4; ++i) {
        v[i].x = std::round(v[i].x + dx);
        v[i].y = std::round(v[i].y + dy);
    }
}

}  // namespace

// Must agree with the offsets in ReadVertex, because AppendTriangles checks the stride against
// this size before reading. Position, colour and texture coordinates make 12 + 4 + 8 = 24.
uint32_t VertexSize(uint32_t format) {
    const bool xyz = format & kFvfXyz, rhw = format & kFvfXyzRhw;
    if (xyz == rhw) return 0;
    return (rhw ? 16u : 12u) + ((format & kFvfDiffuse) ? 4u : 0u) + ((format & kFvfTex1) ? 8u : 0u);
}

// Counted in 64 bits so that three times a large 32-bit count does not overflow. Four triangles
// take 12 vertices as a list but 6 as a strip or fan.
uint64_t VerticesFor(PrimitiveType type, uint64_t primitives) {
    if (primitives == 0) return 0;
    switch (type) {
        case PrimitiveType::TriangleList: return primitives * 3;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan: return primitives + 2;
    }
    return 0;
}

bool AppendTriangles(const VertexSource& source, PrimitiveType type, uint32_t primitives, const uint32_t* indices,
                     const Matrix& worldViewProjection, const Viewport& viewport, int32_t textureWidth,
                     int32_t textureHeight, Geometry* out) {
    const uint32_t size = VertexSize(source.format);
    if (size == 0 || source.stride < size || !source.data) return false;
    const uint64_t used = VerticesFor(type, primitives);
    // Drawing no triangles succeeds for a known type; an unknown type also counts as zero vertices
    // and is refused here.
    if (used == 0) return type == PrimitiveType::TriangleList || type == PrimitiveType::TriangleStrip ||
                          type == PrimitiveType::TriangleFan;
    auto vertexAt = [&](uint64_t i) -> int64_t {
        const uint64_t index = indices ? indices[i] : i;
        return index < source.count ? int64_t(index) : -1;
    };
    // Every index is checked before anything is appended, so a false result leaves the output
    // untouched.
    for (uint64_t i = 0; i < used; ++i)
        if (vertexAt(i) < 0) return false;

    const bool screen = source.format & kFvfXyzRhw;
    const std::size_t firstVertex = out->vertices.size();
    const std::size_t firstIndex = out->indices.size();
    bool clipped = false;
    for (uint32_t t = 0; t < primitives; ++t) {
        uint64_t corner[3];
        switch (type) {
            case PrimitiveType::TriangleList: corner[0] = 3u * t, corner[1] = 3u * t + 1, corner[2] = 3u * t + 2; break;
            case PrimitiveType::TriangleStrip: corner[0] = t, corner[1] = t + 1, corner[2] = t + 2; break;
            case PrimitiveType::TriangleFan: corner[0] = 0, corner[1] = t + 1, corner[2] = t + 2; break;
        }
        ClipVertex polygon[9];
        for (int k = 0; k < 3; ++k)
            polygon[k] = ReadVertex(source, uint32_t(vertexAt(corner[k])), worldViewProjection);
        WrapIntoUnit(polygon, 3);
        int count = 3;
        if (!screen && !(Inside(polygon[0]) && Inside(polygon[1]) && Inside(polygon[2]))) {
            count = ClipPolygon(polygon, 3);
            // Clipping changes the corners, so it also rules out the rectangle snap at the end.
            clipped = true;
        }
        if (count < 3) continue;
        const int32_t base = int32_t(out->vertices.size() - firstVertex);
        for (int k = 0; k < count; ++k) out->vertices.push_back(ToScreen(polygon[k], screen, viewport));
        // A clipped polygon of five corners becomes three triangles, all starting at its first
        // corner.
        for (int k = 1; k + 1 < count; ++k) {
            out->indices.push_back(base);
            out->indices.push_back(base + k);
            out->indices.push_back(base + k + 1);
        }
    }
    // Indices so far count from this draw's first vertex; make them absolute.
    for (std::size_t i = firstIndex; i < out->indices.size(); ++i) out->indices[i] += int32_t(firstVertex);

    // A rectangle of two triangles sharing a diagonal: snap it as a whole.
    if (!clipped && primitives == 2 && out->vertices.size() - firstVertex == 6) {
        ScreenVertex* v = out->vertices.data() + firstVertex;
        // The triangles do not share stored vertices, so six were appended; the first three and
        // the last are the four distinct corners.
        ScreenVertex corners[4] = {v[0], v[1], v[2], v[5]};
        if (type == PrimitiveType::TriangleList) return true;  // corners not known to form one rectangle
        SnapRectangle(corners, textureWidth, textureHeight);
        // Fan (0 1 2)(0 2 3) and strip (0 1 2)(1 2 3) share their vertices.
        const int map[6] = {0, 1, 2, type == PrimitiveType::TriangleFan ? 0 : 1, 2, 3};
        // Only positions are written back. Both copies of a shared corner get the same pixel, so
        // the triangles still meet along the diagonal.
        for (int k = 0; k < 6; ++k) {
            v[k].x = corners[map[k]].x;
            v[k].y = corners[map[k]].y;
        }
    }
    return true;
}

void AppendQuad(const QuadCorners& corners, bool pretransformed, const Matrix& transform, const Viewport& viewport,
                const float uv[4], uint32_t colour, int32_t textureWidth, int32_t textureHeight, Geometry* out) {
    // Corners run from top-left to top-right, bottom-right and bottom-left, so u goes left, right,
    // right, left and v top, top, bottom, bottom.
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]}, vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    ClipVertex polygon[9];
    for (int k = 0; k < 4; ++k) {
        const float p[3] = {corners.corner[k].x, corners.corner[k].y, corners.corner[k].z};
        if (pretransformed) {
            // The viewport origin is added here because ToScreen passes screen positions on
            // without it.
            polygon[k] = ClipVertex{p[0] + float(viewport.x), p[1] + float(viewport.y), 0.0f, 1.0f, 0, 0, 0};
        } else {
            polygon[k] = Transform(p, transform);
        }
        polygon[k].colour = colour;
        polygon[k].u = us[k];
        polygon[k].v = vs[k];
    }
    WrapIntoUnit(polygon, 4);
    int count = 4;
    bool clipped = false;
    if (!pretransformed && !(Inside(polygon[0]) && Inside(polygon[1]) && Inside(polygon[2]) && Inside(polygon[3]))) {
        count = ClipPolygon(polygon, 4);
        clipped = true;
    }
    if (count < 3) return;
    const int32_t base = int32_t(out->vertices.size());
    for (int k = 0; k < count; ++k) out->vertices.push_back(ToScreen(polygon[k], pretransformed, viewport));
    // An unclipped quad still has exactly the four vertices that SnapRectangle reads.
    if (!clipped) SnapRectangle(out->vertices.data() + base, textureWidth, textureHeight);
    for (int k = 1; k + 1 < count; ++k) {
        out->indices.push_back(base);
        out->indices.push_back(base + k);
        out->indices.push_back(base + k + 1);
    }
}

}  // namespace rv::graphics
