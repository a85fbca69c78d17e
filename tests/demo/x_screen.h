// What an X window shows, read from outside as a screenshot would. Kept apart
// from the tests because Xlib's macros clash with GoogleTest's names.
#pragma once

#include <string>

#include "platform/png_file.h"

namespace rv::test {

// The pixels of the window with the X id `window` on `display`; false when
// the display or the window cannot be read.
bool ReadWindow(const std::string& display, unsigned long window, platform::ArgbPicture* picture);

}  // namespace rv::test
