/*
 * Builds a stretchable frame as a small indexed grid and draws it with the device. Make creates
 * both buffers and fills the indices once; Write computes the vertices from the stored edges,
 * picture extent and screen mapping. Place and SetPictureExtent store their values even before the
 * buffers exist, and Make then writes them. Draw rewrites the vertices only when the mapping has
 * changed.
 */
#include "novel/frame_mesh.h"

#include <cstring>

namespace rv::novel {

namespace {

constexpr uint32_t kGrid = 4;
constexpr uint32_t kVertices = kGrid * kGrid;
constexpr uint32_t kTriangles = 18;
constexpr float kCornerWidth = 12.0f, kCornerHeight = 8.0f;

}  // namespace

// A viewport 1440 x 1080 at x = 240 for a 640 x 480 game gives scale 2.25, so game x 100 lands on
// 240 + 225 = 465. Without a device or with an empty size the mapping leaves coordinates
// unchanged.
ScreenMapping ScreenMapping::Of(GraphicsDevice* device, int32_t width, int32_t height) {
    ScreenMapping mapping;
    if (!device || width <= 0 || height <= 0) return mapping;
    Viewport viewport{};
    device->GetViewport(&viewport);
    mapping.scaleX = float(viewport.width) / float(width);
    mapping.scaleY = float(viewport.height) / float(height);
    mapping.x = float(viewport.x);
    mapping.y = float(viewport.y);
    return mapping;
}

FrameMesh::~FrameMesh() { Release(); }

// Clearing the pointers lets the destructor or a second call find nothing to release, and lets
// Make build the pair again.
void FrameMesh::Release() {
    if (vertices_) vertices_->Release();
    if (indices_) indices_->Release();
    vertices_ = nullptr;
    indices_ = nullptr;
}

bool FrameMesh::Make(GraphicsDevice* device) {
    if (vertices_ && indices_) return true;
    if (!device) return false;
    // Drops a single leftover buffer, so that the two are always created as a pair.
    Release();
    vertices_ = device->CreateVertexBuffer(kVertices * sizeof(Vertex), kVertexFormat);
    indices_ = device->CreateIndexBuffer(kTriangles * 3 * sizeof(uint16_t), IndexFormat::Index16);
    if (!vertices_ || !indices_) {
        Release();
        return false;
    }
    // Two triangles a grid cell, row by row.
    auto* index = static_cast<uint16_t*>(indices_->Lock(0, 0));
    if (!index) {
        Release();
        return false;
    }
    for (uint16_t r = 0; r < 3; ++r) {
        for (uint16_t q = 0; q < 3; ++q) {
            // a is the cell's upper left vertex. For r = 1 and q = 2 it is 6, giving triangles 6,
            // 7, 10 and 7, 10, 11. The two wind in opposite directions, so both show only with
            // culling off.
            const uint16_t a = uint16_t(4 * r + q);
            const uint16_t cell[6] = {a, uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 4),
                                      uint16_t(a + 5)};
            std::memcpy(index, cell, sizeof cell);
            index += 6;
        }
    }
    indices_->Unlock();
    Write();
    return true;
}

void FrameMesh::Place(float left, float top, float right, float bottom) {
    edges_[0] = left, edges_[1] = top, edges_[2] = right, edges_[3] = bottom;
    Write();
}

void FrameMesh::SetPictureExtent(float u, float v) {
    u_ = u, v_ = v;
    Write();
}

void FrameMesh::Write() {
    if (!vertices_) return;
    auto* vertex = static_cast<Vertex*>(vertices_->Lock(0, 0));
    if (!vertex) return;
    const auto [left, top, right, bottom] = edges_;
    const ScreenMapping& m = mapping_;
    // The corner size is added in game pixels and scaled afterwards. Edges 100 and 400 give
    // columns at 100, 112, 388 and 400 before mapping, while the texture coordinates stay at even
    // thirds; this keeps the corners fixed and stretches the middle.
    const float xs[kGrid] = {m.X(left), m.X(left + kCornerWidth), m.X(right - kCornerWidth), m.X(right)};
    const float ys[kGrid] = {m.Y(top), m.Y(top + kCornerHeight), m.Y(bottom - kCornerHeight), m.Y(bottom)};
    for (uint32_t r = 0; r < kGrid; ++r)
        for (uint32_t q = 0; q < kGrid; ++q)
            vertex[r * kGrid + q] = {xs[q], ys[r], 0.0f, 1.0f, 0xFFFFFFFFu, u_ * float(q) / 3.0f, v_ * float(r) / 3.0f};
    vertices_->Unlock();
}

void FrameMesh::Draw(GraphicsDevice* device, const ScreenMapping& mapping) {
    if (!device || !vertices_ || !indices_) return;
    // The vertices already hold final screen positions, so a changed viewport takes effect only by
    // writing them again before the draw.
    if (!(mapping == mapping_)) {
        mapping_ = mapping;
        Write();
    }
    device->SetVertexFormat(kVertexFormat);
    device->SetStreamSource(0, vertices_, 0, sizeof(Vertex));
    device->SetIndices(indices_);
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, kVertices, 0, kTriangles);
}

}  // namespace rv::novel
