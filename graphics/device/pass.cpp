/*
 * Records fills and triangle draws as commands over shared vertex and index arrays, then replays
 * or compares them. AddDraw extends the last command when its state matches, so one command may
 * hold several calls. The comparisons let a caller find commands that two passes share, and
 * ScreenAreaOf maps changed texels to target pixels. Execute replays in recorded order, whole or
 * within one rectangle, and relies on the bounds gathered while recording.
 */
#include "graphics/device/pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rv::graphics {

namespace {

uint64_t Mix(uint64_t hash, const void* data, std::size_t bytes) {
    // Whole 32-bit words: vertices and indices are made of them.
    const auto* p = static_cast<const uint8_t*>(data);
    // Bytes past the last whole word would be left out; a ScreenVertex is five words and an index
    // one, so none are.
    for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
        uint32_t word;
        std::memcpy(&word, p + i, 4);
        // Multiplying after each xor makes the result depend on the order of the words, not just
        // on their values.
        hash = (hash ^ word) * 0x100000001B3ull;
    }
    return hash;
}

}  // namespace

IntRect BoundsOf(const ScreenVertex* vertices, int32_t count, const IntRect& clip) {
    if (count <= 0) return {clip.x, clip.y, 0, 0};
    // Huge or undefined coordinates give the whole clip, which keeps them
    // out of integer arithmetic.
    constexpr float kLimit = 1 << 24;
    float minX = kLimit, maxX = -kLimit, minY = kLimit, maxY = -kLimit;
    for (int32_t i = 0; i < count; ++i) {
        const float x = vertices[i].x, y = vertices[i].y;
        // Written as a negated conjunction because a NaN fails each comparison and so also ends up
        // here.
        if (!(x > -kLimit && x < kLimit && y > -kLimit && y < kLimit)) return clip;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // Rounds outward and adds a pixel: x from 10.5 to 20 gives left 9 and right 21, a width of 12
    // before clipping.
    const int32_t left = int32_t(std::floor(minX)) - 1, top = int32_t(std::floor(minY)) - 1;
    const int32_t right = int32_t(std::ceil(maxX)) + 1, bottom = int32_t(std::ceil(maxY)) + 1;
    return Intersect({left, top, right - left, bottom - top}, clip);
}

void Pass::Clear() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
}

void Pass::AddFill(const IntRect& area, uint32_t colour) {
    PassCommand command;
    command.fill = true;
    command.colour = colour;
    command.clip = area;
    command.bounds = area;
    commands_.push_back(command);
}

void Pass::AddDraw(const Texture* texture, BackendTexture* source, const Blend& blend, const IntRect& clip,
                   const ScreenVertex* vertices, int32_t vertexCount, const int32_t* indices, int32_t indexCount) {
    // Both starting positions are taken before anything is appended, so they name the first new
    // element.
    const int32_t base = int32_t(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    const int32_t first = int32_t(indices_.size());
    const uint64_t content = texture ? texture->content : 0;
    const IntRect box = BoundsOf(vertices, vertexCount, clip);
    if (!commands_.empty()) {
        PassCommand& last = commands_.back();
        // The content has to match as well as the pointer, since a command stores one content
        // value for all its triangles. Only the last command is considered, so joining never moves
        // a draw past another command.
        if (!last.fill && last.texture == texture && last.content == content && last.source == source &&
            last.blend == blend && last.clip == clip) {
            // Indices count from the command's first vertex, so the added ones are shifted. If the
            // last command starts at vertex 8 and the new vertices at 12, index 0 is stored as 4.
            const int32_t offset = base - last.firstVertex;
            for (int32_t i = 0; i < indexCount; ++i) indices_.push_back(offset + indices[i]);
            last.vertexCount += vertexCount;
            last.indexCount += indexCount;
            last.bounds = Union(last.bounds, box);
            // Continues the running hash with the shifted indices as stored, not with the
            // caller's. The mix goes call by call, so the same triangles split over other calls
            // can hash differently and then count as changed.
            last.hash = Mix(Mix(last.hash, vertices, std::size_t(vertexCount) * sizeof(ScreenVertex)),
                            indices_.data() + first, std::size_t(indexCount) * sizeof(int32_t));
            return;
        }
    }
    indices_.insert(indices_.end(), indices, indices + indexCount);
    PassCommand command;
    command.texture = texture;
    command.content = content;
    command.source = source;
    command.blend = blend;
    command.clip = clip;
    command.firstVertex = base;
    command.vertexCount = vertexCount;
    command.firstIndex = first;
    command.indexCount = indexCount;
    command.bounds = box;
    command.hash = Mix(Mix(0xCBF29CE484222325ull, vertices, std::size_t(vertexCount) * sizeof(ScreenVertex)),
                       indices, std::size_t(indexCount) * sizeof(int32_t));
    commands_.push_back(command);
}

bool Pass::Reads(const Texture* texture) const {
    for (const PassCommand& c : commands_)
        if (!c.fill && c.texture == texture) return true;
    return false;
}

bool Pass::CoversFirst(int32_t width, int32_t height) const {
    if (commands_.empty() || !commands_.front().fill) return false;
    const IntRect& area = commands_.front().clip;
    // Only the first command counts: a later full fill, or several fills that cover the target
    // together, do not qualify.
    return area.x <= 0 && area.y <= 0 && area.x + area.w >= width && area.y + area.h >= height;
}

bool Pass::SameCommand(std::size_t index, const Pass& other, std::size_t otherIndex) const {
    return commands_[index].content == other.commands_[otherIndex].content && SameButContent(index, other, otherIndex);
}

// Compares the cheap fields and the hash first, and the arrays only when those agree. firstVertex
// and firstIndex are left out on purpose: indices are relative to the command, so equal commands
// may stand at different places in their passes.
bool Pass::SameButContent(std::size_t index, const Pass& other, std::size_t otherIndex) const {
    const PassCommand& a = commands_[index];
    const PassCommand& b = other.commands_[otherIndex];
    if (a.fill != b.fill || a.colour != b.colour || a.texture != b.texture ||
        !(a.blend == b.blend) || !(a.clip == b.clip) || a.vertexCount != b.vertexCount ||
        a.indexCount != b.indexCount || a.hash != b.hash)
        return false;
    // A fill has no vertices (and a pass of fills none to point at).
    if (a.vertexCount == 0 && a.indexCount == 0) return true;
    // Equal hashes do not prove equal data, so the bytes decide. Being bitwise, this takes 0.0 and
    // -0.0 as different.
    return std::memcmp(vertices_.data() + a.firstVertex, other.vertices_.data() + b.firstVertex,
                       std::size_t(a.vertexCount) * sizeof(ScreenVertex)) == 0 &&
           std::memcmp(indices_.data() + a.firstIndex, other.indices_.data() + b.firstIndex,
                       std::size_t(a.indexCount) * sizeof(int32_t)) == 0;
}

bool Pass::ScreenAreaOf(std::size_t index, const IntRect& texels, IntRect* area) const {
    const PassCommand& c = commands_[index];
    if (c.fill || !c.texture || c.vertexCount <= 0) return false;
    const float w = float(c.texture->width), h = float(c.texture->height);
    const ScreenVertex* v = vertices_.data() + c.firstVertex;
    // The shift from texels to pixels, taken from the first vertex: x = 100 with u = 0.25 on a
    // texture 64 wide gives dx = 84, so texel 16 lands on pixel 100.
    const float dx = v[0].x - v[0].u * w, dy = v[0].y - v[0].v * h;
    constexpr float kSlack = 1.0f / 64.0f;
    // Each other vertex must give the same shift, up to a small rounding error; scaling, rotation
    // or mirroring makes the shifts differ.
    for (int32_t i = 1; i < c.vertexCount; ++i)
        if (std::fabs(v[i].x - v[i].u * w - dx) > kSlack || std::fabs(v[i].y - v[i].v * h - dy) > kSlack) return false;
    // Refuses a NaN or huge shift before it is cast to an integer. The 3 added to the size below
    // is a pixel on each side plus one for a fractional shift: with dx = 84.5, texels 16 to 20
    // cover 100.5 to 104.5, and the area runs from 99 to 106.
    if (!(std::fabs(dx) < float(1 << 24) && std::fabs(dy) < float(1 << 24))) return false;
    // A pixel wider each way: texels land on pixels by rounding.
    const int32_t left = int32_t(std::floor(dx)) + texels.x - 1, top = int32_t(std::floor(dy)) + texels.y - 1;
    *area = Intersect({left, top, texels.w + 3, texels.h + 3}, c.bounds);
    return true;
}

void Pass::Execute(RenderBackend& backend, BackendTexture* target, const IntRect* within) const {
    for (const PassCommand& c : commands_) {
        IntRect clip = c.clip;
        if (within) {
            // Bounds lie inside the command's clip, so a command that passes this test also has a
            // clip that is not empty after narrowing.
            if (!Overlap(c.bounds, *within)) continue;
            clip = Intersect(clip, *within);
        }
        if (c.fill) {
            backend.Fill(target, clip, c.colour);
        } else {
            backend.Draw(target, c.source, c.blend, clip, vertices_.data() + c.firstVertex, c.vertexCount,
                         indices_.data() + c.firstIndex, c.indexCount);
        }
    }
}

// The emptiness test keeps memcmp away from the null pointer an empty vector may return.
bool Pass::operator==(const Pass& other) const {
    // Vertices compare bit for bit: a pass is equal only when it would put
    // exactly the same triangles on screen.
    return commands_ == other.commands_ && indices_ == other.indices_ && vertices_.size() == other.vertices_.size() &&
           (vertices_.empty() ||
            std::memcmp(vertices_.data(), other.vertices_.data(), vertices_.size() * sizeof(ScreenVertex)) == 0);
}

}  // namespace rv::graphics
