// The nine-part frame of the text box: a 4 x 4 grid of pre-transformed
// vertices (pixels of the target) over the box picture, cut in thirds both
// ways, drawn as 18 indexed triangles. The corners keep 12 x 8 pixels; the
// edges and the middle stretch with the box. The buffers are the device's,
// made once; only the 16 positions change, while the box moves.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"

namespace rv::novel {

// Game-screen pixels to pixels of the back buffer: a full-screen back buffer
// larger than the game shows it scaled and centred (the frame's viewport),
// and pre-transformed vertices do not pass through the viewport.
struct ScreenMapping {
    float scaleX = 1.0f, scaleY = 1.0f, x = 0.0f, y = 0.0f;
    // The mapping of the device's current viewport for a game screen of
    // width x height.
    static ScreenMapping Of(GraphicsDevice* device, int32_t width, int32_t height);
    float X(float gameX) const { return x + gameX * scaleX; }
    float Y(float gameY) const { return y + gameY * scaleY; }
    bool operator==(const ScreenMapping&) const = default;
};

class FrameMesh {
public:
    FrameMesh() = default;
    ~FrameMesh();
    FrameMesh(const FrameMesh&) = delete;
    FrameMesh& operator=(const FrameMesh&) = delete;

    // Makes and fills the buffers on `device` unless they exist; false when
    // they cannot be had.
    bool Make(GraphicsDevice* device);
    // The box's outer edges, in pixels.
    void Place(float left, float top, float right, float bottom);
    // The part of the box picture's texture that the picture covers: the
    // grid's texture coordinates run over 0 .. u and 0 .. v.
    void SetPictureExtent(float u, float v);
    // Draws the grid with the texture bound on `device`, in the vertex format
    // it needs (left set on return), its game pixels placed by `mapping`.
    void Draw(GraphicsDevice* device, const ScreenMapping& mapping);
    void Release();

    static constexpr uint32_t kVertexFormat = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;

private:
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 28);

    void Write();

    VertexBuffer* vertices_ = nullptr;
    IndexBuffer* indices_ = nullptr;
    float edges_[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom, game pixels
    float u_ = 1.0f, v_ = 1.0f;
    ScreenMapping mapping_;  // the one the positions were written with
};

}  // namespace rv::novel
