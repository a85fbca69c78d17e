// Vertices as callers give them (the device's vertex formats) turned into
// target pixels: each position is transformed by world x view x projection,
// triangles are clipped against the near and far planes, and the result is
// mapped to the viewport; pre-transformed (XYZRHW) positions are pixels
// already. 1:1 rectangles land on whole pixels.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"
#include "graphics/device/geometry.h"

namespace rv::graphics {

struct VertexSource {
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;  // vertices that may be read
    uint32_t format = 0;  // VertexFormatBits
};

// Byte size of one vertex of `format`; 0 for a format that cannot be drawn
// (no position, or both position kinds).
uint32_t VertexSize(uint32_t format);

// Number of vertices `primitives` triangles of `type` use.
uint64_t VerticesFor(PrimitiveType type, uint64_t primitives);

// Appends the triangles `primitives` of `type`, made of the vertices listed
// in `indices` (null: the vertices in order from 0), to `out`. `texture`
// gives the texel size for pixel snapping (0 x 0 when untextured). False when
// the vertex format cannot be drawn or an index lies outside the source.
bool AppendTriangles(const VertexSource& source, PrimitiveType type, uint32_t primitives, const uint32_t* indices,
                     const Matrix& worldViewProjection, const Viewport& viewport, int32_t textureWidth,
                     int32_t textureHeight, Geometry* out);

// Corner positions in pixels of the viewport (z 0) made into target pixels,
// for sprites in screen space; the same snapping.
struct QuadCorners {
    Vector3 corner[4];  // top-left, top-right, bottom-right, bottom-left
};

// One textured quad (corners in object space transformed by `transform`
// unless `pretransformed`), appended as two triangles. uv = left, top,
// right, bottom; `texels` the texture size, to snap 1:1 quads.
void AppendQuad(const QuadCorners& corners, bool pretransformed, const Matrix& transform, const Viewport& viewport,
                const float uv[4], uint32_t colour, int32_t textureWidth, int32_t textureHeight, Geometry* out);

}  // namespace rv::graphics
