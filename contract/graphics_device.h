// The graphics plug-in's device: render states, vertex formats, transforms,
// viewport, clearing and drawing triangles from memory or from buffers. Other
// plug-ins reach it through GraphicsService::GetDevice and draw with it in
// their frame tasks' Draw (between the frame's begin and end step) or between
// a render target's BeginRender and EndRender; drawing anywhere else draws
// nothing. Vertices are transformed by world x view x projection and mapped
// to the viewport, except pre-transformed (XYZRHW) ones, whose x and y are
// pixels of the current target. Pixel (x, y) covers x..x+1, y..y+1.
// Everything here is owned by the graphics plug-in unless said otherwise and
// runs on the player's thread.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/matrix.h"

namespace rv {

// 32-bit colour 0xAARRGGBB.
using Color = uint32_t;

struct Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

struct Rect {
    int32_t left, top, right, bottom;
};

// Vertex format bits. A vertex holds, in this order: the position (x, y, z
// as floats, plus rhw with kFvfXyzRhw), the diffuse colour (Color) with
// kFvfDiffuse, one texture coordinate pair (u, v as floats) with kFvfTex1.
// XYZ|DIFFUSE|TEX1 is 24 bytes, XYZ|DIFFUSE 16, XYZRHW|DIFFUSE 20 and
// XYZRHW|DIFFUSE|TEX1 28. Without a diffuse colour a vertex is white.
enum VertexFormatBits : uint32_t {
    kFvfXyz = 1u << 0,
    kFvfXyzRhw = 1u << 1,
    kFvfDiffuse = 1u << 2,
    kFvfTex1 = 1u << 3,
};

enum class PrimitiveType : int32_t {
    TriangleList = 1,
    TriangleStrip = 2,
    TriangleFan = 3,
};

enum class TransformKind : int32_t {
    World = 1,
    View = 2,
    Projection = 3,
};

enum class RenderState : int32_t {
    ZEnable = 1,           // accepted; there is no depth buffer, draw order decides
    ZWriteEnable = 2,      // accepted, as ZEnable
    AlphaBlendEnable = 3,  // 0: the source replaces the target
    SrcBlend = 4,          // a BlendFactor
    DestBlend = 5,         // a BlendFactor
    Lighting = 6,          // accepted; vertices are never lit
    StencilEnable = 7,     // accepted; there is no stencil buffer
};

// Blend factors: result = source x SrcBlend + target x DestBlend, for colour
// and alpha alike.
enum BlendFactor : uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
};

enum ClearFlags : uint32_t {
    kClearTarget = 1u << 0,
    kClearZBuffer = 1u << 1,  // accepted, no depth buffer
    kClearStencil = 1u << 2,  // accepted, no stencil buffer
};

enum class IndexFormat : int32_t {
    Index16 = 1,
    Index32 = 2,
};

// Pixel formats of render targets.
enum class SurfaceFormat : int32_t {
    Unknown = 0,
    Argb8888 = 1,
    Xrgb8888 = 2,
};

// A texture: what pictures, draw surfaces and render targets draw from. Its
// owner is the picture object that handed it out; valid while that object is.
class DeviceTexture {
public:
    // 1.-2. Size in texels.
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;

protected:
    ~DeviceTexture() = default;
};

// A surface that can be read back, such as the back buffer.
class DeviceSurface {
public:
    // 1.-2. Size in pixels.
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // 3. Copies the whole surface as 0xAARRGGBB pixels into `pixels`, rows
    //    `pitch` bytes apart; false when it cannot be read.
    virtual bool ReadPixels(uint32_t* pixels, int32_t pitch) = 0;

protected:
    ~DeviceSurface() = default;
};

// Memory kept between frames for vertices or indices. Owned by the caller
// that created it, which frees it with Release.
class DeviceBuffer {
public:
    // 1. Size in bytes.
    virtual uint32_t GetSize() = 0;
    // 2. Pointer to `size` bytes from `offset` (size 0: to the end); null when
    //    out of range or already locked.
    virtual void* Lock(uint32_t offset, uint32_t size) = 0;
    // 3. Ends a Lock.
    virtual void Unlock() = 0;
    // 4. Frees the buffer; the pointer is invalid afterwards.
    virtual void Release() = 0;

protected:
    ~DeviceBuffer() = default;
};

// Vertices in one of the vertex formats.
class VertexBuffer : public DeviceBuffer {
protected:
    ~VertexBuffer() = default;
};

// 16- or 32-bit indices.
class IndexBuffer : public DeviceBuffer {
protected:
    ~IndexBuffer() = default;
};

class GraphicsDevice {
public:
    // 1. Sets a render state (see RenderState); unknown states are ignored.
    virtual void SetRenderState(RenderState state, uint32_t value) = 0;
    // 2. The value last set (defaults: blending on, SrcAlpha, InvSrcAlpha).
    virtual uint32_t GetRenderState(RenderState state) = 0;
    // 3. The vertex format (VertexFormatBits) of the following draws.
    virtual void SetVertexFormat(uint32_t format) = 0;
    // 4. Texture of stage 0 (other stages are ignored); null draws untextured.
    //    Colour and alpha are texture x diffuse.
    virtual void SetTexture(uint32_t stage, DeviceTexture* texture) = 0;
    // 5.-6. World, view and projection transforms.
    virtual void SetTransform(TransformKind kind, const Matrix* matrix) = 0;
    virtual void GetTransform(TransformKind kind, Matrix* out) = 0;
    // 7.-8. The viewport of the current target; drawing is clipped to it.
    virtual void SetViewport(const Viewport* viewport) = 0;
    virtual void GetViewport(Viewport* out) = 0;
    // 9. Clears the viewport of the current target to `colour` (with
    //    kClearTarget); depth and stencil are accepted and ignored.
    virtual bool Clear(uint32_t flags, Color colour, float z, uint32_t stencil) = 0;
    // 10. Draws `primitives` triangles from caller memory, `stride` bytes a
    //     vertex, in the current vertex format.
    virtual bool DrawPrimitiveUP(PrimitiveType type, uint32_t primitives, const void* vertices, uint32_t stride) = 0;
    // 11. A vertex buffer of `bytes` bytes for vertices of `format`, zeroed;
    //     null when it cannot be made. The caller owns it.
    virtual VertexBuffer* CreateVertexBuffer(uint32_t bytes, uint32_t format) = 0;
    // 12. An index buffer of `bytes` bytes, zeroed; the caller owns it.
    virtual IndexBuffer* CreateIndexBuffer(uint32_t bytes, IndexFormat format) = 0;
    // 13. The vertex buffer of stream 0 for DrawPrimitive and
    //     DrawIndexedPrimitive: vertices from byte `offset`, `stride` bytes each.
    virtual void SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    // 14. The index buffer for DrawIndexedPrimitive.
    virtual void SetIndices(IndexBuffer* buffer) = 0;
    // 15. Draws from the stream source starting at vertex `startVertex`.
    virtual bool DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitives) = 0;
    // 16. Draws indexed triangles: indices from `startIndex`, each plus
    //     `baseVertex`, must lie in minIndex .. minIndex + vertices - 1.
    virtual bool DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                                      uint32_t startIndex, uint32_t primitives) = 0;

protected:
    ~GraphicsDevice() = default;
};

}  // namespace rv
