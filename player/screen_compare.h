// Comparing a replay's screen with a stored picture of it.
#pragma once

#include <cstdint>

#include "platform/png_file.h"

namespace rv::player {

// Pixels of `actual` whose alpha, red, green or blue differs from `stored`
// by more than `tolerance`; both have the same size. `difference` (may be
// null) becomes a picture of the screen: those pixels red, the others grey
// and faint, so the change stands out where it lies.
int64_t CountDifferentPixels(const platform::ArgbPicture& stored, const platform::ArgbPicture& actual,
                             int32_t tolerance, platform::ArgbPicture* difference);

}  // namespace rv::player
