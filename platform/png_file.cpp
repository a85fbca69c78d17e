/*
 * Converts between ArgbPicture and picture files, with an SDL surface as the step between. Both
 * functions free each surface they made on every path.
 */
#include "platform/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace rv::platform {

bool WritePng(const std::string& path, const ArgbPicture& picture) {
    // SDL reads width * height pixels through a bare pointer, so the vector must hold exactly that
    // many.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height))
        return false;
    // The surface borrows the picture's pixels instead of copying them, so it must be freed before
    // the picture goes away.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32, picture.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    const bool written = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return written;
}

bool ReadPicture(const std::string& path, ArgbPicture* picture) {
    *picture = ArgbPicture{};
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    picture->width = argb->w;
    picture->height = argb->h;
    picture->pixels.resize(std::size_t(argb->w) * std::size_t(argb->h));
    // Rows are copied singly because a surface's pitch may exceed width * 4, while ArgbPicture has
    // no padding.
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&picture->pixels[std::size_t(y) * std::size_t(argb->w)],
                    static_cast<const uint8_t*>(argb->pixels) + std::size_t(y) * std::size_t(argb->pitch),
                    std::size_t(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

}  // namespace rv::platform
