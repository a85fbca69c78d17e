// Where the log window goes beside the main window: on its right where the
// display has room, else on its left, else at the display's right edge over
// the main window; always kept on the display.
#pragma once

#include <SDL.h>

namespace rv::window {

// The top-left corner for an outer frame of `width` x `height` beside the
// outer frame `owner`, within `display` (screen coordinates).
SDL_Point PlaceBeside(const SDL_Rect& owner, int width, int height, const SDL_Rect& display);

}  // namespace rv::window
