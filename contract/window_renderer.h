// What the window plug-in asks of the plug-in that renders into its main
// window: export 102 of "Pixmoor.rvl" returns this object (owned by that
// plug-in, valid while it is loaded), or the plug-in is absent and the window
// needs nothing.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

namespace rv {

class WindowRenderer {
public:
    // 1. SDL window flags (SDL_WindowFlags) the renderer will need, such as
    //    SDL_WINDOW_OPENGL. The main window is created with them, so that
    //    making the renderer never makes SDL re-create the window. Called with
    //    SDL's video subsystem running, before the window exists.
    virtual uint32_t GetWindowFlags() = 0;
    // 2. The main window `window` (an SDL_Window*) is about to be destroyed:
    //    everything made on it (renderer, textures) is freed now.
    virtual void OnWindowClosing(void* window) = 0;

protected:
    ~WindowRenderer() = default;
};

}  // namespace rv
