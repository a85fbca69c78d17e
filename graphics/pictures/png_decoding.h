// PNG pictures decoded by libpng straight into 0xAARRGGBB pixels, with the
// same transforms SDL_image applies (16-bit channels cut to 8, palettes and
// grey expanded, tRNS as alpha, no gamma), but without SDL_image's surface
// and the conversion and copy after it. (Grey below 8 bits with a tRNS key,
// which SDL_image 2.6 gives wrong colours, comes out right.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/pictures/picture_file.h"

namespace rv::graphics {

// False when the data is no PNG libpng can read or its size is not
// width x height.
bool DecodePng(const uint8_t* data, std::size_t length, int32_t width, int32_t height, Pixels* out);

}  // namespace rv::graphics
