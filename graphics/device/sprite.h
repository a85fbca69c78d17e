// The shared sprite batch: quads queued in order and drawn through the
// device when the batch is flushed or ended. In object space they go through
// the device's transforms as they are at that moment; in screen space their
// coordinates are pixels of the viewport.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/sprite_batch.h"
#include "graphics/device/device.h"

namespace rv::graphics {

class Sprite final : public SpriteBatch {
public:
    explicit Sprite(Device& device) : device_(device), transform_(MatrixIdentity()) {}

    // SpriteBatch, in its binding order.
    bool Begin(uint32_t flags) override;
    void SetTransform(const Matrix* matrix) override;
    void GetTransform(Matrix* out) override;
    bool Draw(DeviceTexture* texture, const Rect* source, const Vector3* centre, const Vector3* position,
              Color colour) override;
    void Flush() override;
    bool End() override;

    // Queues a quad of `width` x `height` with its corner at the origin,
    // texture coordinates uv (left, top, right, bottom) and `transform`
    // instead of the sprite transform.
    void DrawQuad(Texture* texture, const float uv[4], float width, float height, const Matrix& transform,
                  Color colour);
    bool IsOpen() const { return open_; }
    uint32_t Flags() const { return flags_; }
    // Closes the batch without drawing what it holds (the device is going).
    void Reset();

private:
    struct Item {
        Texture* texture;
        float uv[4];
        float width, height;
        Matrix transform;
        Color colour;
    };

    Device& device_;
    bool open_ = false;
    uint32_t flags_ = 0;
    Matrix transform_;
    std::vector<Item> items_;
    Geometry geometry_;
};

}  // namespace rv::graphics
