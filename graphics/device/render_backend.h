// The device layer's backend: the one place that talks to a renderer. The
// front end (Device) records and transforms; a backend creates textures,
// draws triangles into targets, reads pixels back and presents. The SDL
// renderer backend is graphics/sdl/; another (direct OpenGL) would go beside
// it behind the same operations.
#pragma once

#include <cstdint>

#include "graphics/device/geometry.h"

namespace rv::graphics {

class BackendTexture;  // a backend's own texture

enum class TextureKind : uint8_t {
    Static,  // filled by Upload
    Target,  // drawn into
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // The renderer's name ("opengl", "opengles2", "software").
    virtual const char* Name() const = 0;
    // Largest texture edge, 0 when unlimited.
    virtual int32_t MaxTextureSize() const = 0;
    // True when Custom and Premultiplied blends run on the renderer; when
    // false the device does those steps on the CPU.
    virtual bool ComposesBlends() const = 0;

    // True when a new static texture holds transparent black already.
    virtual bool ClearsNewTextures() const = 0;

    // A texture of w x h 0xAARRGGBB texels; null on failure. A target is
    // cleared to 0; a static texture is, when ClearsNewTextures says so.
    virtual BackendTexture* CreateTexture(int32_t w, int32_t h, TextureKind kind) = 0;
    virtual void DestroyTexture(BackendTexture* texture) = 0;
    // Replaces `area` of a texture with pixels (rows `pitch` bytes apart).
    virtual bool Upload(BackendTexture* texture, const IntRect& area, const uint32_t* pixels, int32_t pitch) = 0;
    // Fills `area` of a target texture with `colour` (0xAARRGGBB, taken as is).
    virtual bool Fill(BackendTexture* target, const IntRect& area, uint32_t colour) = 0;
    // Draws triangles into a target texture; `texture` null: untextured.
    // Clipped to a smaller rectangle, a draw must put the same pixels inside
    // it as it does unclipped, so that a frame can be drawn again in part.
    virtual bool Draw(BackendTexture* target, BackendTexture* texture, const Blend& blend, const IntRect& clip,
                      const ScreenVertex* vertices, int32_t vertexCount, const int32_t* indices,
                      int32_t indexCount) = 0;
    // Reads `area` of a target texture as 0xAARRGGBB pixels.
    virtual bool Read(BackendTexture* target, const IntRect& area, uint32_t* pixels, int32_t pitch) = 0;
    // Shows the back buffer (w x h of the texture) in the window, scaled to
    // fit with black borders, and presents; with `rects` (`count` of them),
    // only those parts of the back buffer changed since the last present,
    // which a backend may show alone.
    virtual void Present(BackendTexture* backBuffer, int32_t w, int32_t h, const IntRect* rects, int32_t count) = 0;
    // The window's drawable size in pixels.
    virtual void OutputSize(int32_t* w, int32_t* h) = 0;
};

}  // namespace rv::graphics
