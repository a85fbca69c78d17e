// Keeps a shared library loaded until the process ends, whatever unloads
// this plug-in. For libraries whose process-wide state is freed only by a
// global shutdown call (SDL_Quit, FcFini) that this plug-in must not make
// while other plug-ins use the library: their state stays owned instead of
// vanishing with an unload, and a reload finds it intact.
#pragma once

namespace rv::window {

// Pins the library that defines `symbol`; false when it cannot be found.
bool PinLibraryOf(const void* symbol);

}  // namespace rv::window
