#include "platform/plain_window.h"

#include <SDL.h>

namespace rv::platform {

SDL_Surface* PlainWindowSurface(SDL_Window* window) {
    // SDL decides once per video device, at the first window surface, whether
    // window surfaces go through a GL texture; a value from the environment
    // outranks this one.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_NORMAL);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return surface;
}

}  // namespace rv::platform
