// Render targets (GraphicsService::CreateRenderTarget): pictures drawn into
// with the device and the sprite batch between BeginRender and EndRender,
// then drawn like pictures. From the pool of 16; ReleaseImage drops the
// caller's use. A target keeps its content until it is cleared, taken again
// or the screen mode changes (WasDeviceReset then reads true and the content
// is cleared). Colour is kept premultiplied by alpha, so a target drawn back
// blends as what was rendered into it.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"

namespace rv {

class RenderTarget {
public:
    // 1. The texture, null when it could not be made.
    virtual DeviceTexture* GetTexture() = 0;
    // 2. Sets the texture on the device's stage 0.
    virtual void BindTexture() = 0;
    // 3. Draws the target (its requested size) as a quad with `world`.
    virtual void DrawImage(const Matrix* world, Color colour) = 0;
    // 4. As ImageObject::BuildMatrix; centre null: half the target size.
    virtual Matrix* BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                                const Vector2* centre) = 0;
    // 5. Makes the target the device's target, with the viewport (0, 0,
    //    width, height), and opens the sprite batch in screen space; false
    //    when it cannot (then nothing is drawn into it).
    virtual bool BeginRender() = 0;
    // 6. Draws the sprite batch and gives the device its previous target,
    //    viewport and batch back.
    virtual void EndRender() = 0;
    // 7. Clears the whole target to `colour`.
    virtual void ClearTarget(Color colour) = 0;
    // 8. Drops one use.
    virtual void ReleaseImage() = 0;
    // 9. Queues the whole target into the sprite batch, as
    //    ImageObject::DrawSprite; `unused` is ignored.
    virtual void DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t unused,
                            Color colour) = 0;

protected:
    ~RenderTarget() = default;
};

}  // namespace rv
