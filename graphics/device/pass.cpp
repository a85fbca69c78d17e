#include "graphics/device/pass.h"

#include <cstring>

namespace rv::graphics {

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
    commands_.push_back(command);
}

void Pass::AddDraw(const Texture* texture, BackendTexture* source, const Blend& blend, const IntRect& clip,
                   const ScreenVertex* vertices, int32_t vertexCount, const int32_t* indices, int32_t indexCount) {
    const int32_t base = int32_t(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    const int32_t first = int32_t(indices_.size());
    const uint64_t content = texture ? texture->content : 0;
    if (!commands_.empty()) {
        PassCommand& last = commands_.back();
        if (!last.fill && last.texture == texture && last.content == content && last.source == source &&
            last.blend == blend && last.clip == clip) {
            const int32_t offset = base - last.firstVertex;
            for (int32_t i = 0; i < indexCount; ++i) indices_.push_back(offset + indices[i]);
            last.vertexCount += vertexCount;
            last.indexCount += indexCount;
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
    return area.x <= 0 && area.y <= 0 && area.x + area.w >= width && area.y + area.h >= height;
}

void Pass::Execute(RenderBackend& backend, BackendTexture* target) const {
    for (const PassCommand& c : commands_) {
        if (c.fill) {
            backend.Fill(target, c.clip, c.colour);
        } else {
            backend.Draw(target, c.source, c.blend, c.clip, vertices_.data() + c.firstVertex, c.vertexCount,
                         indices_.data() + c.firstIndex, c.indexCount);
        }
    }
}

bool Pass::operator==(const Pass& other) const {
    // Vertices compare bit for bit: a pass is equal only when it would put
    // exactly the same triangles on screen.
    return commands_ == other.commands_ && indices_ == other.indices_ && vertices_.size() == other.vertices_.size() &&
           (vertices_.empty() ||
            std::memcmp(vertices_.data(), other.vertices_.data(), vertices_.size() * sizeof(ScreenVertex)) == 0);
}

}  // namespace rv::graphics
