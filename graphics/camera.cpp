/*
 * Turns the camera's fields into projection, view and billboard matrices and hands them to the
 * device. UpdateCamera computes the matrices and ApplyCamera sends the projection and view last
 * computed, so changed fields need both calls, in that order.
 */
#include "graphics/camera.h"

#include <cmath>

namespace rv::graphics {

Camera::Camera(DrawContext& context) : context_(context) {
    eye = lookAt = rotation = {0.0f, 0.0f, 0.0f};
    fieldOfView = 0.0f;
    viewType = 0;
    viewport = {0, 0, 0, 0, 0.0f, 1.0f};
    billboardMode = 0;
    orthoScale = 1.0f;
    useCount = 0;
    view = billboard = projection = MatrixIdentity();
}

void Camera::Initialise(int32_t width, int32_t height) {
    eye = {0.0f, 0.0f, 500.0f};
    lookAt = {0.0f, 0.0f, 0.0f};
    rotation = {0.0f, 0.0f, 180.0f};
    // Chosen so that the plane z = 0, 500 units from the eye, shows exactly `height` units from
    // top to bottom: a height of 600 gives 2 * atan(300 / 500), about 61.9 degrees.
    fieldOfView = float(2.0 * std::atan2(double(height) / 2.0, 500.0) * 180.0 / 3.14159265358979323846);
    viewType = 0;
    billboardMode = 0;
    orthoScale = 1.0f;
    // The viewport's sizes are unsigned, so a negative size becomes 0 instead of wrapping to a
    // huge one.
    viewport = {0, 0, uint32_t(width > 0 ? width : 0), uint32_t(height > 0 ? height : 0), 0.0f, 1.0f};
    UpdateCamera();
}

void Camera::UpdateCamera() {
    const float width = float(viewport.width), height = float(viewport.height);
    if (viewType == 0) {
        const float aspect = height > 0.0f ? width / height : 1.0f;
        projection = MatrixPerspectiveFovLH(fieldOfView * kRadiansPerDegree, aspect, 0.01f, 10000.0f);
    } else {
        // A larger scale widens the visible area: at 2.0 twice as many units fit, and things look
        // half as big.
        projection = MatrixOrthoRH(width * orthoScale, height * orthoScale, -10000.0f, 10000.0f);
    }
    const Matrix lookAtView = MatrixLookAtLH(eye, lookAt, {0.0f, 1.0f, 0.0f});
    const Matrix yaw = MatrixRotationY(rotation.y * kRadiansPerDegree);
    // The leftmost matrix acts first: roll, then yaw, then pitch, and the look-at transform last.
    // Another order would give a different view.
    view = MatrixMultiply(
        MatrixMultiply(MatrixMultiply(MatrixRotationZ(rotation.z * kRadiansPerDegree), yaw),
                       MatrixRotationX(rotation.x * kRadiansPerDegree)),
        lookAtView);
    // Mode 0 undoes the whole view rotation, so a billboard faces the camera fully; mode 1 leaves
    // roll and pitch out of the inverse. Other modes keep the previous matrix.
    if (billboardMode == 0) {
        MatrixInverse(view, &billboard);
    } else if (billboardMode == 1) {
        MatrixInverse(MatrixMultiply(yaw, lookAtView), &billboard);
    }
}

void Camera::ApplyCamera() {
    Device* device = context_.device;
    if (!device) return;
    device->SetTransform(TransformKind::Projection, &projection);
    device->SetTransform(TransformKind::View, &view);
    device->SetViewport(&viewport);
    const Matrix identity = MatrixIdentity();
    device->SetTransform(TransformKind::World, &identity);
}

void Camera::RestoreDefaultView() {
    if (!context_.device || !context_.defaultCamera) return;
    context_.defaultCamera->ApplyCamera();
    // This has to follow ApplyCamera, which resets the world transform to identity.
    context_.device->SetTransform(TransformKind::World, &context_.centring);
}

const Matrix* Camera::GetBillboardMatrix(Vector3 position) {
    // Only the translation row changes. The result points to the camera's own matrix, so the next
    // call moves it again.
    billboard.m[3][0] = position.x;
    billboard.m[3][1] = position.y;
    billboard.m[3][2] = position.z;
    return &billboard;
}

void Camera::ReleaseCamera() {
    // This only lowers the count, never below 0, and frees nothing.
    if (useCount > 0) --useCount;
}

}  // namespace rv::graphics
