// Looks at X windows from outside, as a screenshot would: where a window is
// on the screen and what it shows. Kept apart from the tests because Xlib's
// macros clash with GoogleTest's names.
#pragma once

#include <string>

namespace rv::test {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window's rectangle in root coordinates; false when the display or the
// window cannot be read.
bool WindowOnScreen(const std::string& display, unsigned long window, ScreenRect* rect);
// Pixels of the window darker than mid grey (as text is), -1 when its
// contents cannot be read.
int DarkPixels(const std::string& display, unsigned long window);

}  // namespace rv::test
