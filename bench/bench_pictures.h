// Pictures the benchmark games write for themselves.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

namespace rv::bench {

// A w x h PNG whose pixel (x, y) is pixel(x, y, w, h), as 0xAARRGGBB.
inline bool SavePicture(const std::string& path, int w, int h, uint32_t (*pixel)(int, int, int, int)) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = pixel(x, y, w, h);
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// An opaque gradient behind the page.
inline uint32_t Background(int x, int y, int w, int h) {
    const uint32_t r = uint32_t(40 + 150 * x / w), g = uint32_t(60 + 120 * y / h), b = 160;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

}  // namespace rv::bench
