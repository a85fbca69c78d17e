// What pictures, fonts and cameras draw with: the graphics object's device,
// its sprite batch, the centring matrix and the default camera. Owned by the
// graphics object; the device and sprite are null while there is no device.
#pragma once

#include "contract/camera_object.h"
#include "contract/matrix.h"
#include "graphics/device/device.h"
#include "graphics/device/sprite.h"

namespace rv::graphics {

struct DrawContext {
    Device* device = nullptr;
    Sprite* sprite = nullptr;
    // Translation by (-client width / 2, -client height / 2, 0): with the
    // default camera, pixel coordinates of the game screen.
    Matrix centring = MatrixIdentity();
    CameraObject* defaultCamera = nullptr;
    // Largest texture edge for pictures (the texture-size test's result).
    int32_t maxTextureSize = 0;
    // Largest texture edge the renderer takes (draw surfaces, render targets).
    int32_t textureLimit = 0;
};

}  // namespace rv::graphics
