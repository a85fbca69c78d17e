// CameraObject: the default camera and the pooled ones. A camera's matrices
// follow from its fields at UpdateCamera.
#pragma once

#include <cstdint>

#include "contract/camera_object.h"
#include "graphics/draw_context.h"

namespace rv::graphics {

class Camera final : public CameraObject {
public:
    explicit Camera(DrawContext& context);
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // CameraObject, in its binding order.
    void ApplyCamera() override;
    void RestoreDefaultView() override;
    const Matrix* GetBillboardMatrix(Vector3 position) override;
    void ReleaseCamera() override;
    void UpdateCamera() override;

    // The initial values for a game screen of width x height, then
    // UpdateCamera: eye (0, 0, 500) looking at the origin, rotated 180
    // degrees about Z, with the field of view that makes the screen's height
    // at distance 500 exactly `height`, so z = 0 is drawn 1:1 in pixels.
    void Initialise(int32_t width, int32_t height);

private:
    DrawContext& context_;
};

}  // namespace rv::graphics
