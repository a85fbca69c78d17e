// Messages to the user. With a display: a modal message box (OK button) that
// waits for the user: SDL's, or where SDL cannot show one, a box of our own
// drawn in a small window. Headless: one line "[caption] text" on stderr (a
// line break inside the text written as \n), appended also to the file named
// by RV_MESSAGE_LOG when set; the call returns at once.
#pragma once

#include "platform/api.h"

namespace rv::platform {

// `text` and `caption` are UTF-8; a null caption is an absent one. `owner` is
// an SDL_Window* or null.
RV_PLATFORM_API void ShowMessage(const char* text, const char* caption, void* owner = nullptr);
// The same for CP932 texts (script text, window captions).
RV_PLATFORM_API void ShowMessageCp932(const char* text, const char* caption, void* owner = nullptr);
// True when a display is there: DISPLAY or WAYLAND_DISPLAY is set and
// SDL_VIDEODRIVER does not name the dummy or offscreen driver.
RV_PLATFORM_API bool HasDisplay();

}  // namespace rv::platform

#include <string>
#include <vector>

namespace rv::platform {

// With a display: a modal box with one button per text (UTF-8), button
// `defaultButton` answering the Return key; the index of the pressed button,
// or -1 when the box was closed otherwise. Without a display, or when no box
// can be shown: -2.
RV_PLATFORM_API int AskChoice(const char* text, const char* caption, const std::vector<std::string>& buttons,
                              int defaultButton = 0);

}  // namespace rv::platform
