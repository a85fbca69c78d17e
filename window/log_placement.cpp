#include "window/log_placement.h"

#include <algorithm>

namespace rv::window {

SDL_Point PlaceBeside(const SDL_Rect& owner, int width, int height, const SDL_Rect& display) {
    const int displayRight = display.x + display.w, displayBottom = display.y + display.h;
    int x = owner.x + owner.w;
    if (x + width > displayRight) {
        x = owner.x - width;
        if (x < display.x) x = displayRight - width;
    }
    // Too large for the display: its top-left corner stays on it.
    x = std::max(x, display.x);
    int y = std::max(std::min(owner.y, displayBottom - height), display.y);
    return {x, y};
}

}  // namespace rv::window
