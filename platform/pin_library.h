// Keeps a shared library loaded until the process ends, whatever unloads the
// code that uses it. For libraries whose process-wide state is freed only by
// a global shutdown call (SDL_Quit, FcFini) that no one plug-in may make while
// others use the library: their state stays owned instead of vanishing with
// an unload, and a reload finds it intact.
#pragma once

#include "platform/api.h"

namespace rv::platform {

// Pins the library that defines `symbol`; false when it cannot be found.
RV_PLATFORM_API bool PinLibraryOf(const void* symbol);

}  // namespace rv::platform
