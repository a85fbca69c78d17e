// Whether a window manager looks after the window's screen. Without one (an
// X server run bare, as under Xvfb), asking SDL for full screen changes
// nothing on the screen, so the plug-in covers the display with the window
// itself.
#pragma once

#include <SDL.h>

namespace rv::graphics {

// True unless the window is on X11 and no window manager announces itself
// there (no _NET_SUPPORTING_WM_CHECK on the root window).
bool HasWindowManager(SDL_Window* window);

}  // namespace rv::graphics
