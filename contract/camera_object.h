// Cameras of the graphics plug-in (GraphicsService::CreateCamera, pool of 8)
// and the default camera that every frame starts with. Callers change the
// fields and call UpdateCamera, then ApplyCamera to draw with the camera.
// Owned by the graphics plug-in; ReleaseCamera drops the caller's use.
// The order of the operations and of the fields is binding between libraries:
// append only.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"

namespace rv {

class CameraObject {
public:
    // 1. Sets the device's projection, view and viewport from the camera and
    //    an identity world transform.
    virtual void ApplyCamera() = 0;
    // 2. Applies the default camera and sets the world transform to the
    //    centring matrix (pixel coordinates of the game screen).
    virtual void RestoreDefaultView() = 0;
    // 3. The billboard matrix with `position` as its translation (stored in
    //    the camera; valid until the camera is next changed).
    virtual const Matrix* GetBillboardMatrix(Vector3 position) = 0;
    // 4. Drops one use.
    virtual void ReleaseCamera() = 0;
    // 5. Computes projection, view and billboard matrices from the fields.
    virtual void UpdateCamera() = 0;

    Vector3 eye;             // position
    Vector3 rotation;        // degrees about X, Y and Z
    float fieldOfView;       // degrees, vertical
    int32_t viewType;        // 0 perspective, any other value orthographic
    Viewport viewport;
    Vector3 lookAt;
    int32_t billboardMode;   // 0: inverse view; 1: inverse of the Y rotation and the look-at
    float orthoScale;        // view units per pixel of the orthographic projection
    uint32_t useCount;
    Matrix view;
    Matrix billboard;
    Matrix projection;

protected:
    ~CameraObject() = default;
};

}  // namespace rv
