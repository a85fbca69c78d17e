/*
 * Stretches ARGB pixels to a new size by wrapping the source and destination buffers as SDL
 * surfaces and letting SDL filter between them.
 */
#include "graphics/pictures/picture_scaling.h"

#include <SDL.h>

namespace rv::graphics {

bool ScalePixels(const Pixels& pixels, int32_t width, int32_t height, std::vector<uint32_t>* out) {
    if (width <= 0 || height <= 0 || pixels.width <= 0 || pixels.height <= 0) return false;
    // The buffer must have its final size before a surface is made over it, since a later resize
    // could move the memory SDL writes to.
    out->assign(std::size_t(width) * std::size_t(height), 0u);
    // The surface borrows the pixels without copying them; the const_cast is only for SDL's
    // signature, as the stretch just reads its source.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.argb.data()), pixels.width,
                                                           pixels.height, 32, pixels.width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out->data(), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
    const bool ok = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
    // Freeing these surfaces leaves the borrowed pixels alone, and SDL ignores a null one.
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return ok;
}

}  // namespace rv::graphics
