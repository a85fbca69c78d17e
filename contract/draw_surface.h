// Draw surfaces (GraphicsService::CreateDrawSurface): blank pictures that a
// caller paints on the CPU and then draws. From the pool of 16; ReleaseImage
// drops the caller's use and the entry keeps its texture for the next
// caller. The surface's "device context" is its pixel buffer: paint into the
// pixels GetSurfaceDC gives, then ReleaseSurfaceDC uploads them, before the
// surface is drawn. The surface is opaque: the alpha bytes are ignored.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"

namespace rv {

// The pixels of a draw surface: 0xAARRGGBB, `width` x `height` (the texture
// size), rows `pitch` bytes apart. They keep what was painted last.
struct PixelContext {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
};

class DrawSurface {
public:
    // 1. The texture.
    virtual DeviceTexture* GetTexture() = 0;
    // 2. Sets the texture on the device's stage 0.
    virtual void BindTexture() = 0;
    // 3. Draws the surface (its requested size) as a quad with `world`.
    virtual void DrawImage(const Matrix* world, Color colour) = 0;
    // 4. As ImageObject::BuildMatrix; centre null: half the surface size.
    virtual Matrix* BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                                const Vector2* centre) = 0;
    // 5. Drops one use.
    virtual void ReleaseImage() = 0;
    // 6. Pointer to the surface's context; its pixels are null when the
    //    surface has no texture. Valid until ReleaseSurfaceDC.
    virtual PixelContext* GetSurfaceDC() = 0;
    // 7. Gives the context back and uploads what was painted within the
    //    surface's size (and a texel beyond it, which filtering may reach).
    virtual void ReleaseSurfaceDC() = 0;
    // 8. Queues the whole surface into the sprite batch, as
    //    ImageObject::DrawSprite; `unused` is ignored.
    virtual void DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t unused,
                            Color colour) = 0;

protected:
    ~DrawSurface() = default;
};

}  // namespace rv
