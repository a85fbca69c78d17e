// The device: the render states, transforms and viewport callers set, and
// the one way pixels are made. Draws are transformed on the CPU and go to the
// current target: during a frame, the back buffer's pass is recorded and
// drawn only at the frame's end, and not at all when it equals the pass
// already on screen; render targets are drawn into at once. A texture about
// to change while the recorded pass reads it makes the pass draw at once, so
// what a pass shows is always what its draws saw. Where nobody sees the
// window (a headless replay), a frame's pass waits until the back buffer is
// read, and one that a later frame's pass covers is never drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/graphics_device.h"
#include "graphics/device/buffers.h"
#include "graphics/device/dirty_region.h"
#include "graphics/device/geometry.h"
#include "graphics/device/pass.h"
#include "graphics/device/pass_difference.h"
#include "graphics/device/render_backend.h"
#include "graphics/device/texture.h"
#include "graphics/device/vertex_pipeline.h"

namespace rv::graphics {

class Device final : public GraphicsDevice {
public:
    explicit Device(RenderBackend& backend);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // GraphicsDevice, in its binding order.
    void SetRenderState(RenderState state, uint32_t value) override;
    uint32_t GetRenderState(RenderState state) override;
    void SetVertexFormat(uint32_t format) override { format_ = format; }
    void SetTexture(uint32_t stage, DeviceTexture* texture) override;
    void SetTransform(TransformKind kind, const Matrix* matrix) override;
    void GetTransform(TransformKind kind, Matrix* out) override;
    void SetViewport(const Viewport* viewport) override;
    void GetViewport(Viewport* out) override;
    bool Clear(uint32_t flags, Color colour, float z, uint32_t stencil) override;
    bool DrawPrimitiveUP(PrimitiveType type, uint32_t primitives, const void* vertices, uint32_t stride) override;
    VertexBuffer* CreateVertexBuffer(uint32_t bytes, uint32_t format) override;
    IndexBuffer* CreateIndexBuffer(uint32_t bytes, IndexFormat format) override;
    void SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    void SetIndices(IndexBuffer* buffer) override;
    bool DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitives) override;
    bool DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                              uint32_t startIndex, uint32_t primitives) override;

    RenderBackend& Backend() { return backend_; }

    // Textures, cleared to transparent black; null on failure. Render targets
    // (TextureKind::Target) keep premultiplied colour.
    Texture* CreateTexture(int32_t width, int32_t height, TextureKind kind);
    void DestroyTexture(Texture* texture);
    // Replaces the whole texture with straight-alpha 0xAARRGGBB pixels.
    bool Upload(Texture* texture, const uint32_t* pixels, int32_t pitch);
    // Replaces `area` of the texture.
    bool UploadArea(Texture* texture, const IntRect& area, const uint32_t* pixels, int32_t pitch);
    // The texture becomes width x height pixels (rows packed) in its top-left
    // corner and transparent black around them.
    bool UploadPadded(Texture* texture, const uint32_t* pixels, int32_t width, int32_t height);
    // Fills a whole render target with `colour` (straight alpha).
    void FillTarget(Texture* target, Color colour);
    // Reads a render target (or the back buffer) as it is now.
    bool ReadTarget(Texture* target, uint32_t* pixels, int32_t pitch);

    // The frame: from BeginFrame, drawing goes into the back buffer's pass;
    // EndFrame draws and presents it unless it equals the pass on screen.
    // When it differs from that pass only in some places, only those are
    // drawn again (clipped, so the pixels are those of a whole pass) and
    // presented. True when it presented.
    void BeginFrame(Texture* backBuffer);
    bool EndFrame();
    // The next frames are drawn and presented whatever they hold (the window
    // was exposed or resized, the back buffer made again).
    void InvalidateScreen();
    // From now on nothing is presented, and the back buffer's pass is drawn
    // only when something reads the back buffer (or a texture the pass reads
    // is about to change).
    void DrawOnlyWhenRead() { drawWhenRead_ = true; }
    // Drawing goes into `target` (viewport: all of it) until PopTarget gives
    // back the target and viewport before.
    void PushTarget(Texture* target);
    void PopTarget();
    bool DrawingToBackBuffer() const { return target_ && target_ == backBuffer_; }

    // Triangles in target pixels, from the sprite batch (`sprite`: alpha
    // blended whatever the render states) or the draw operations.
    void Submit(Texture* texture, bool sprite, Geometry& geometry);
    Matrix WorldViewProjection() const;
    const Viewport& CurrentViewport() const { return viewport_; }

    struct Counters {
        uint64_t passesDrawn = 0;
        uint64_t passesDrawnInPart = 0;  // of passesDrawn
        uint64_t pixelsDrawnInPart = 0;  // by those passes
        uint64_t passesSkipped = 0;
        uint64_t presents = 0;
        uint64_t passesDropped = 0;  // waited to be read and were covered unread
    };
    const Counters& Stats() const { return counters_; }

private:
    enum class FrameState : uint8_t { Outside, Recording, Committed };
    struct SavedTarget {
        Texture* target;
        Viewport viewport;
    };

    Blend ResolveBlend(const Texture* texture, bool sprite, bool* premultiplyColours) const;
    // Before `texture` changes: the recorded pass is drawn if it reads it.
    void BeforeChange(const Texture* texture);
    void CommitPass();
    // Draws the pass that waits to be read, if there is one.
    void DrawWaitingPass();
    IntRect ClipRect() const;
    void Emit(const Texture* texture, BackendTexture* source, const Blend& blend, Geometry& geometry);
    BackendTexture* StraightCopy(Texture* texture);
    void CompositeOnCpu(BackendTexture* source, const Blend& blend, const IntRect& clip, Geometry& geometry);
    bool DrawVertices(const VertexSource& source, PrimitiveType type, uint32_t primitives, const uint32_t* indices);
    bool DrawFromStream(PrimitiveType type, uint32_t primitives, const uint32_t* indices, uint32_t startVertex);
    uint64_t NextContent() { return ++contentCounter_; }

    RenderBackend& backend_;
    uint32_t states_[8];
    uint32_t format_ = kFvfXyz | kFvfDiffuse | kFvfTex1;
    Texture* texture_ = nullptr;
    Matrix world_, view_, projection_;
    Viewport viewport_{0, 0, 0, 0, 0.0f, 1.0f};
    DeviceVertexBuffer* stream_ = nullptr;
    uint32_t streamOffset_ = 0, streamStride_ = 0;
    DeviceIndexBuffer* indices_ = nullptr;

    Texture* target_ = nullptr;  // null: drawing draws nothing
    std::vector<SavedTarget> targets_;
    Texture* backBuffer_ = nullptr;
    FrameState frame_ = FrameState::Outside;
    Pass pass_;      // the frame's back-buffer pass being recorded
    Pass onScreen_;  // the pass last drawn and presented, or waiting to be drawn
    PassDifference difference_;
    DirtyRegion dirty_;  // where the last pass drawn in part was drawn
    bool screenValid_ = false;
    bool drawWhenRead_ = false;
    bool passWaiting_ = false;  // onScreen_ is not drawn into the back buffer yet
    uint64_t shownContent_ = 0;  // the back buffer's content when onScreen_ was drawn
    int forcedPresents_ = 0;
    uint64_t contentCounter_ = 0;
    Geometry scratch_;
    std::vector<uint32_t> straightPixels_;
    BackendTexture* compositeScratch_ = nullptr;
    int32_t compositeWidth_ = 0, compositeHeight_ = 0;
    Counters counters_;
};

}  // namespace rv::graphics
