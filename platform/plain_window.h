// Windows drawn in software (the log window, message boxes): their surface
// is made without SDL's framebuffer acceleration, so such a window does not
// load the GL stack. Windows with a renderer never use this.
#pragma once

#include "platform/api.h"

struct SDL_Surface;
struct SDL_Window;

namespace rv::platform {

// The window's surface (SDL_GetWindowSurface) with the framebuffer
// acceleration hint off while it is made, unless the environment sets the
// hint; null when SDL has none.
RV_PLATFORM_API SDL_Surface* PlainWindowSurface(SDL_Window* window);

}  // namespace rv::platform
