/*
 * Queues textured quads and turns them into triangles for the device. Between Begin and End, Draw
 * and DrawQuad only add items, and End flushes them; outside a batch each quad is flushed at once.
 * Flush submits one draw per run of equal textures and empties the queue.
 */
#include "graphics/device/sprite.h"

#include "graphics/device/vertex_pipeline.h"

namespace rv::graphics {

namespace {

// (x, y, 0) x m; sprite transforms are affine.
Vector3 Apply(float x, float y, const Matrix& m) {
    return {x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + m.m[3][2]};
}

}  // namespace

bool Sprite::Begin(uint32_t flags) {
    if (open_) return false;
    open_ = true;
    flags_ = flags;
    return true;
}

// Affects later Draw calls only, as queued sprites already carry their combined matrix; null keeps
// the current transform.
void Sprite::SetTransform(const Matrix* matrix) {
    if (matrix) transform_ = *matrix;
}

void Sprite::GetTransform(Matrix* out) {
    if (out) *out = transform_;
}

bool Sprite::Draw(DeviceTexture* texture, const Rect* source, const Vector3* centre, const Vector3* position,
                  Color colour) {
    auto* t = static_cast<Texture*>(texture);
    if (!t || t->width <= 0 || t->height <= 0) return false;
    const Rect whole{0, 0, t->width, t->height};
    const Rect r = source ? *source : whole;
    // Edges become fractions of the texture: texels 16 to 32 of a width of 64 give 0.25 and 0.5.
    const float uv[4] = {float(r.left) / float(t->width), float(r.top) / float(t->height),
                         float(r.right) / float(t->width), float(r.bottom) / float(t->height)};
    const Vector3 c = centre ? *centre : Vector3{0, 0, 0};
    const Vector3 p = position ? *position : Vector3{0, 0, 0};
    // The move from centre to position comes before the sprite transform, so a transform that
    // scales by 2 also doubles the position.
    const Matrix placed = MatrixMultiply(MatrixTranslation(p.x - c.x, p.y - c.y, p.z - c.z), transform_);
    DrawQuad(t, uv, float(r.right - r.left), float(r.bottom - r.top), placed, colour);
    return true;
}

void Sprite::DrawQuad(Texture* texture, const float uv[4], float width, float height, const Matrix& transform,
                      Color colour) {
    if (!texture) return;
    items_.push_back({texture, {uv[0], uv[1], uv[2], uv[3]}, width, height, transform, colour});
    // A closed batch draws at once, in the order of the calls.
    if (!open_) Flush();
}

void Sprite::Flush() {
    if (items_.empty()) return;
    // A closed batch draws as the frame's batch would: in object space on the
    // back buffer, in pixels in a render target.
    const bool objectSpace = open_ ? (flags_ & kSpriteObjectSpace) != 0 : device_.DrawingToBackBuffer();
    // Read once per flush, so sprites queued earlier use the device state of this moment, not that
    // of their Draw call.
    const Matrix worldViewProjection = device_.WorldViewProjection();
    const Viewport viewport = device_.CurrentViewport();
    std::size_t i = 0;
    while (i < items_.size()) {
        // One draw for each run of sprites from one texture.
        Texture* texture = items_[i].texture;
        geometry_.Clear();
        // Only neighbours are grouped, which keeps overlapping sprites in call order: textures A,
        // A, B, A make three draws.
        for (; i < items_.size() && items_[i].texture == texture; ++i) {
            const Item& item = items_[i];
            QuadCorners corners;
            const float xs[4] = {0.0f, item.width, item.width, 0.0f}, ys[4] = {0.0f, 0.0f, item.height, item.height};
            for (int k = 0; k < 4; ++k) corners.corner[k] = Apply(xs[k], ys[k], item.transform);
            AppendQuad(corners, !objectSpace, worldViewProjection, viewport, item.uv, item.colour, texture->width,
                       texture->height, &geometry_);
        }
        device_.Submit(texture, true, geometry_);
    }
    items_.clear();
}

bool Sprite::End() {
    if (!open_) return false;
    // Must come before open_ is cleared, because Flush uses flags_ only while the batch is open.
    Flush();
    open_ = false;
    return true;
}

// Drops queued sprites without drawing them; flags_ may stay, since Begin sets it anew.
void Sprite::Reset() {
    items_.clear();
    open_ = false;
    transform_ = MatrixIdentity();
}

}  // namespace rv::graphics
