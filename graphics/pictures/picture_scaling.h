// Pictures scaled to fill a texture (those larger than the largest texture,
// and LoadImageSized), with linear filtering.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/pictures/picture_file.h"

namespace rv::graphics {

// `pixels` stretched to width x height into *out; false on failure.
bool ScalePixels(const Pixels& pixels, int32_t width, int32_t height, std::vector<uint32_t>* out);

}  // namespace rv::graphics
