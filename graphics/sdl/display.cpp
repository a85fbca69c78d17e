/*
 * Asks SDL about the display that holds the window, and moves the window in and out of full
 * screen. The desktop and mode queries find their display through DisplayOf, so they agree on
 * which one is meant. EnterFullScreen returns how it filled the screen, and LeaveFullScreen needs
 * that value because the two ways are undone differently.
 */
#include "graphics/sdl/display.h"

#include "graphics/sdl/window_manager.h"

namespace rv::graphics {

namespace {

// Display 0 stands in for a null window and for SDL's negative error result.
int DisplayOf(SDL_Window* window) {
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return display < 0 ? 0 : display;
}

}  // namespace

bool ReadDesktop(SDL_Window* window, DesktopInfo* out) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(DisplayOf(window), &mode) != 0) return false;
    out->width = mode.w;
    out->height = mode.h;
    out->format = mode.format;
    return true;
}

DisplayFormat ClassifyFormat(uint32_t format) {
    switch (format) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_BGR888:
        case SDL_PIXELFORMAT_RGBX8888:
        case SDL_PIXELFORMAT_BGRX8888:
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGBA8888:
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGRA8888: return DisplayFormat::Xrgb8888;
        case SDL_PIXELFORMAT_RGB565:
        case SDL_PIXELFORMAT_BGR565:
        case SDL_PIXELFORMAT_RGB555:
        case SDL_PIXELFORMAT_BGR555:
        case SDL_PIXELFORMAT_RGB444:
        case SDL_PIXELFORMAT_RGB24:
        case SDL_PIXELFORMAT_BGR24: return DisplayFormat::Rgb565;
        // Whatever is not listed ends here, palette formats and 10-bit ones such as ARGB2101010
        // alike.
        default: return DisplayFormat::Unsupported;
    }
}

std::vector<ModeSize> ListModes(SDL_Window* window, DisplayFormat format) {
    std::vector<ModeSize> modes;
    const int display = DisplayOf(window);
    // SDL reports failure as a negative count, which skips the loop and leaves the list empty.
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && ClassifyFormat(mode.format) == format)
            modes.push_back({mode.w, mode.h});
    }
    return modes;
}

FullScreenKind EnterFullScreen(SDL_Window* window, ModeSize size) {
    if (!window) return FullScreenKind::None;
    if (!HasWindowManager(window)) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(DisplayOf(window), &bounds) != 0) return FullScreenKind::None;
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_RaiseWindow(window);
        return FullScreenKind::Covered;
    }
    // Format and refresh rate stay zero, which SDL takes as no preference and fills from the
    // desktop's mode.
    SDL_DisplayMode wanted{};
    wanted.w = size.width;
    wanted.h = size.height;
    SDL_DisplayMode mode{};
    // The mode is set before the switch because SDL_WINDOW_FULLSCREEN uses the window's display
    // mode. No close mode, or a failure in either later step, falls through to desktop full
    // screen.
    if (SDL_GetClosestDisplayMode(DisplayOf(window), &wanted, &mode) && SDL_SetWindowDisplayMode(window, &mode) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0)
        return FullScreenKind::Sdl;
    // A display that cannot change its mode shows the game on the desktop,
    // scaled to fit.
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? FullScreenKind::Sdl
                                                                              : FullScreenKind::None;
}

bool LeaveFullScreen(SDL_Window* window, FullScreenKind kind) {
    if (!window) return false;
    // Covered never entered SDL's full screen, so only the border is restored here.
    if (kind == FullScreenKind::Covered) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        return true;
    }
    return SDL_SetWindowFullscreen(window, 0) == 0;
}

}  // namespace rv::graphics
