#include "graphics/sdl/scaled_pictures.h"

#include <algorithm>
#include <cstring>

namespace rv::graphics {

namespace {

// A picture unused for this many frames goes; the nine parts of a text box
// stay while the text changes, a character growing in is new each frame.
constexpr uint32_t kFramesKept = 2;
// All pictures together: 16 MiB.
constexpr int64_t kMostPixels = int64_t(4) << 20;
// Spares, for the pictures of a draw that changes size frame by frame (a
// character shrinking into place): a few, and small ones.
constexpr std::size_t kMostSpares = 8;
constexpr int64_t kMostSparePixels = int64_t(128) << 10;
// A spare not taken again for about two seconds goes (a movie's pictures,
// once it has ended).
constexpr uint32_t kSpareFrames = 120;
// Each draw looks through them all.
constexpr std::size_t kMostEntries = 256;

uint64_t HashOf(const std::vector<ScreenVertex>& triangles, int w, int h) {
    uint64_t hash = 0xCBF29CE484222325ull ^ (uint64_t(uint32_t(w)) << 32 | uint32_t(h));
    const auto* bytes = reinterpret_cast<const unsigned char*>(triangles.data());
    for (std::size_t i = 0; i < triangles.size() * sizeof(ScreenVertex); ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

bool SameTriangles(const std::vector<ScreenVertex>& a, const std::vector<ScreenVertex>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ScreenVertex)) == 0;
}

}  // namespace

ScaledPictures::~ScaledPictures() {
    for (Entry& entry : entries_) SDL_DestroyTexture(entry.texture);
    for (Spare& spare : spares_) SDL_DestroyTexture(spare.texture);
}

bool ScaledPictures::Get(SDL_Texture* source, uint64_t generation, const std::vector<ScreenVertex>& triangles, int w,
                         int h, Picture* out) {
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMostPixels / 4) return false;  // always, for such a draw
    const uint64_t hash = HashOf(triangles, w, h);
    for (Entry& entry : entries_) {
        if (entry.source == source && entry.hash == hash && entry.w == w && entry.h == h &&
            SameTriangles(entry.triangles, triangles)) {
            // A source that changed (a movie's frame) is drawn again into its
            // picture rather than into a new one.
            const bool fresh = entry.generation != generation;
            entry.generation = generation;
            entry.lastUsed = frame_;
            *out = {entry.texture, fresh};
            return true;
        }
    }
    if (entries_.size() >= kMostEntries) ReleaseOldest();
    Entry entry{source, generation, hash, triangles, w, h, nullptr, 0, 0, frame_};
    entry.texture = TextureFor(w, h, &entry.texW, &entry.texH);
    if (!entry.texture) return false;
    entries_.push_back(std::move(entry));
    *out = {entries_.back().texture, true};
    return true;
}

SDL_Texture* ScaledPictures::TextureFor(int w, int h, int32_t* texW, int32_t* texH) {
    // A spare that fits without wasting much.
    auto best = spares_.end();
    for (auto it = spares_.begin(); it != spares_.end(); ++it) {
        if (it->w < w || it->h < h || int64_t(it->w) * it->h > 2 * int64_t(w) * h + 4096) continue;
        if (best == spares_.end() || int64_t(it->w) * it->h < int64_t(best->w) * best->h) best = it;
    }
    if (best != spares_.end()) {
        SDL_Texture* texture = best->texture;
        *texW = best->w, *texH = best->h;
        spareArea_ -= int64_t(best->w) * best->h;
        spares_.erase(best);
        return texture;
    }
    // Room from spares, oldest first, then from the pictures used longest
    // ago (a picture is made again when needed), so that every draw small
    // enough is drawn the same way whatever else was drawn before it.
    const int64_t need = int64_t(w) * h;
    while (pixels_ + need > kMostPixels && (!spares_.empty() || !entries_.empty())) {
        if (spares_.empty()) ReleaseOldest();
        DropOldestSpare();
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!texture) return nullptr;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    pixels_ += int64_t(w) * h;
    *texW = w, *texH = h;
    return texture;
}

void ScaledPictures::ReleaseAt(std::size_t index) {
    const Entry& entry = entries_[index];
    spares_.push_back({entry.texture, entry.texW, entry.texH, frame_});
    spareArea_ += int64_t(entry.texW) * entry.texH;
    while (spares_.size() > kMostSpares || spareArea_ > kMostSparePixels) DropOldestSpare();
    entries_[index] = std::move(entries_.back());
    entries_.pop_back();
}

void ScaledPictures::DropOldestSpare() {
    pixels_ -= int64_t(spares_.front().w) * spares_.front().h;
    spareArea_ -= int64_t(spares_.front().w) * spares_.front().h;
    SDL_DestroyTexture(spares_.front().texture);
    spares_.erase(spares_.begin());
}

void ScaledPictures::ReleaseOldest() {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
    ReleaseAt(std::size_t(oldest - entries_.begin()));
}

void ScaledPictures::EndFrame() {
    ++frame_;
    while (!spares_.empty() && frame_ - spares_.front().since > kSpareFrames) DropOldestSpare();
    for (std::size_t i = entries_.size(); i-- > 0;)
        if (frame_ - entries_[i].lastUsed > kFramesKept) ReleaseAt(i);
}

void ScaledPictures::Forget(SDL_Texture* source) {
    for (std::size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].source == source) ReleaseAt(i);
}

}  // namespace rv::graphics
