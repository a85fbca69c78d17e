// What one draw pass put into the back buffer: fills and triangle draws in
// order, each with the content identity of the texture it read. Two passes
// that are equal leave equal pixels, so a pass equal to the one on screen
// need not be drawn or presented again.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/device/geometry.h"
#include "graphics/device/texture.h"

namespace rv::graphics {

struct PassCommand {
    bool fill = false;             // a fill of `clip` with `colour`, else a draw
    uint32_t colour = 0;
    const Texture* texture = nullptr;  // identity only; may be gone
    uint64_t content = 0;
    BackendTexture* source = nullptr;  // what the backend draws from
    Blend blend;
    IntRect clip{};
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    int32_t firstIndex = 0;  // indices count from firstVertex
    int32_t indexCount = 0;
    // What the command may touch: its vertices' box, a pixel wider, within
    // `clip` (a fill: `clip`).
    IntRect bounds{};
    // Of its vertices and indices, so that commands of two passes compare
    // quickly.
    uint64_t hash = 0;
    bool operator==(const PassCommand& other) const {
        // `source` follows from the texture and its content; `bounds` and
        // `hash` from the vertices.
        return fill == other.fill && colour == other.colour && texture == other.texture &&
               content == other.content && blend == other.blend && clip == other.clip &&
               firstVertex == other.firstVertex && vertexCount == other.vertexCount &&
               firstIndex == other.firstIndex && indexCount == other.indexCount;
    }
};

// What triangles may touch: their vertices' box, a pixel wider, within
// `clip`.
IntRect BoundsOf(const ScreenVertex* vertices, int32_t count, const IntRect& clip);

class Pass {
public:
    void Clear();
    void AddFill(const IntRect& area, uint32_t colour);
    // Adds triangles; a draw with the texture, blend and clip of the one
    // before joins it.
    void AddDraw(const Texture* texture, BackendTexture* source, const Blend& blend, const IntRect& clip,
                 const ScreenVertex* vertices, int32_t vertexCount, const int32_t* indices, int32_t indexCount);
    // True when a command reads `texture`.
    bool Reads(const Texture* texture) const;
    bool Empty() const { return commands_.empty(); }
    // True when the pass starts by filling a whole w x h target, so what the
    // target held before leaves no trace.
    bool CoversFirst(int32_t width, int32_t height) const;
    const std::vector<PassCommand>& Commands() const { return commands_; }
    // True when command `index` draws what command `otherIndex` of `other`
    // draws, wherever each stands in its pass.
    bool SameCommand(std::size_t index, const Pass& other, std::size_t otherIndex) const;
    // The same, but for the content of the texture the two read.
    bool SameButContent(std::size_t index, const Pass& other, std::size_t otherIndex) const;
    // Where on the target command `index` puts the texels of `texels`
    // (within its texture), into *area; false unless it draws its texture
    // 1:1, moved only.
    bool ScreenAreaOf(std::size_t index, const IntRect& texels, IntRect* area) const;
    // Draws the pass into `target`; with `within`, only what falls inside
    // it, exactly as the whole pass leaves those pixels (where the backend
    // clips exactly).
    void Execute(RenderBackend& backend, BackendTexture* target, const IntRect* within = nullptr) const;
    bool operator==(const Pass& other) const;

private:
    std::vector<PassCommand> commands_;
    std::vector<ScreenVertex> vertices_;
    std::vector<int32_t> indices_;
};

}  // namespace rv::graphics
