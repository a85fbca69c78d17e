// Pictures as PNG files, through SDL2_image: 32-bit ARGB pixels (0xAARRGGBB)
// row by row without padding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api.h"

namespace rv::platform {

struct ArgbPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // width * height

    uint32_t At(int32_t x, int32_t y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Writes the picture as a PNG file with its alpha; false when it cannot be
// written (or the picture is empty).
RV_PLATFORM_API bool WritePng(const std::string& path, const ArgbPicture& picture);
// Reads a picture file (PNG, or another format SDL2_image reads); false when
// it cannot be read or decoded.
RV_PLATFORM_API bool ReadPicture(const std::string& path, ArgbPicture* picture);

}  // namespace rv::platform
