// Scaled pictures for SDL's software renderer. It draws a scaled, blended
// picture as triangles several times slower than it copies one pixel for
// pixel, so such a draw is done in two steps: the triangles once, unblended,
// into a picture of their own at their size on screen, then that picture
// copied 1:1 with the draw's colour and blend. A draw seen again (the same
// picture content, the same triangles) takes its scaled picture from here, so
// a frame drawn again in part costs a copy of the part. Both steps keep their
// pixels under any clip, so a frame drawn in part equals it drawn whole.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "graphics/device/geometry.h"

namespace rv::graphics {

class ScaledPictures {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;  // at least w x h; the picture is its top left
        bool fresh = false;              // its pixels must be drawn now
    };

    explicit ScaledPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledPictures();
    ScaledPictures(const ScaledPictures&) = delete;
    ScaledPictures& operator=(const ScaledPictures&) = delete;

    // The picture of `triangles` (a list, three vertices each, placed at
    // 0, 0) of `source` as it was at `generation`, w x h; false when it
    // cannot be kept (too large, or no texture could be made).
    bool Get(SDL_Texture* source, uint64_t generation, const std::vector<ScreenVertex>& triangles, int w, int h,
             Picture* out);
    // A frame has been shown: pictures not used in the last few frames go.
    void EndFrame();
    // `source` is gone: so are its pictures.
    void Forget(SDL_Texture* source);

private:
    struct Entry {
        SDL_Texture* source;
        uint64_t generation;
        uint64_t hash;
        std::vector<ScreenVertex> triangles;
        int w, h;
        SDL_Texture* texture;
        int32_t texW, texH;
        uint32_t lastUsed;
    };
    struct Spare {
        SDL_Texture* texture;
        int32_t w, h;
        uint32_t since;  // the frame it became spare in
    };

    SDL_Texture* TextureFor(int w, int h, int32_t* texW, int32_t* texH);
    // Entry `index` goes; its texture becomes a spare.
    void ReleaseAt(std::size_t index);
    void ReleaseOldest();
    void DropOldestSpare();

    SDL_Renderer* renderer_;
    std::vector<Entry> entries_;
    std::vector<Spare> spares_;
    uint32_t frame_ = 0;
    int64_t pixels_ = 0;     // of all entries' and spares' textures
    int64_t spareArea_ = 0;  // of the spares'
};

}  // namespace rv::graphics
