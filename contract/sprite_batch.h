// The graphics plug-in's shared sprite batch (GraphicsService::GetSprite):
// textured quads queued between Begin and End and drawn, in the order they
// were queued, when the batch is flushed or ended. The frame's begin step
// opens it in object space; a render target's BeginRender opens it in screen
// space for that target. Owned by the graphics plug-in.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"

namespace rv {

enum SpriteFlags : uint32_t {
    // Sprites go through the device's world, view and projection transforms
    // as they are when the batch is drawn; without it they are pixels of the
    // current viewport.
    kSpriteObjectSpace = 1u << 0,
};

class SpriteBatch {
public:
    // 1. Opens the batch; false when it is open already.
    virtual bool Begin(uint32_t flags) = 0;
    // 2.-3. The transform applied to each sprite queued from now on.
    virtual void SetTransform(const Matrix* matrix) = 0;
    virtual void GetTransform(Matrix* out) = 0;
    // 4. Queues `source` (texels of `texture`; null: the whole texture) as a
    //    quad of the source's size with its top-left corner at -centre +
    //    position (each null: 0), then the sprite transform; every corner
    //    carries `colour`. Sprites are alpha blended whatever the device's
    //    blend states. While the batch is closed the sprite is drawn at once.
    virtual bool Draw(DeviceTexture* texture, const Rect* source, const Vector3* centre, const Vector3* position,
                      Color colour) = 0;
    // 5. Draws what the batch holds and keeps it open.
    virtual void Flush() = 0;
    // 6. Draws what it holds and closes it; false when it was not open.
    virtual bool End() = 0;

protected:
    ~SpriteBatch() = default;
};

}  // namespace rv
