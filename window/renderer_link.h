// The main window's link to the plug-in that renders into it (export 101 of
// "Pixmoor.rvl", contract/window_renderer.h): the window flags the renderer
// needs, and the notice that the window is about to go.
#pragma once

#include <cstdint>

namespace rv::window {

// Flags to create the main window with; 0 when no renderer plug-in is there.
uint32_t RendererWindowFlags();
// Tells the renderer that `window` is about to be destroyed.
void NotifyRendererWindowClosing(void* window);

}  // namespace rv::window
