// The display as the graphics plug-in sees it through SDL's video functions:
// the desktop's mode and format, the list of full-screen modes, and
// switching the window between windowed and full screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "graphics/screen_modes.h"

namespace rv::graphics {

enum class DisplayFormat : uint8_t {
    Xrgb8888,     // 8 bits a channel
    Rgb565,       // 16- and 24-bit desktops are drawn as 16-bit colour
    Unsupported,  // fewer colours: the colour-depth message
};

struct DesktopInfo {
    int32_t width = 0, height = 0;
    uint32_t format = 0;  // SDL_PixelFormatEnum
};

// The desktop of the display the window is on; false when unavailable.
bool ReadDesktop(SDL_Window* window, DesktopInfo* out);
DisplayFormat ClassifyFormat(uint32_t sdlFormat);
// The display's modes whose format classifies as `format`.
std::vector<ModeSize> ListModes(SDL_Window* window, DisplayFormat format);
// How the window shows full screen.
enum class FullScreenKind : uint8_t {
    None,     // windowed
    Sdl,      // SDL's full screen: at a display mode, or on the desktop
    Covered,  // no window manager: the window itself moved over the display
};

// Full screen at `mode` (the display's closest when it has no such mode),
// else full screen on the desktop; without a window manager the window is
// made to cover the display instead. What it did; None when nothing worked.
FullScreenKind EnterFullScreen(SDL_Window* window, ModeSize mode);
// Back to a window (its size and place are the window plug-in's to set).
bool LeaveFullScreen(SDL_Window* window, FullScreenKind kind);

}  // namespace rv::graphics
