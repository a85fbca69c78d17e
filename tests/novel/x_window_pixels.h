// What a window on an X display shows, read from outside as a screenshot
// would. Kept apart from the tests because Xlib's macros clash with
// GoogleTest's names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv::test {

// The pixels (0xFFRRGGBB, row by row) of the first mapped top-level window
// named `name`; false when there is none or it cannot be read.
bool ReadNamedWindow(const std::string& display, const std::string& name, std::vector<uint32_t>* pixels, int* width,
                     int* height);

}  // namespace rv::test
