// Picture files made in memory for the tests: PNG and BMP through SDL and
// SDL_image, TGA and DDS written by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rv::test {

// Pixel (x, y) of a picture as 0xAARRGGBB.
using PixelFunction = std::function<uint32_t(int x, int y)>;

std::vector<uint8_t> MakePng(int width, int height, const PixelFunction& pixel);
std::vector<uint8_t> MakeBmp(int width, int height, const PixelFunction& pixel);  // 24-bit, opaque
std::vector<uint8_t> MakeTga(int width, int height, const PixelFunction& pixel);  // 32-bit, uncompressed
// 32-bit uncompressed DDS with an alpha mask.
std::vector<uint8_t> MakeDds(int width, int height, const PixelFunction& pixel);
// DXT1, DXT3 or DXT5 DDS (fourCc "DXT1"...), blocks from libsquish.
std::vector<uint8_t> MakeDxtDds(int width, int height, const std::string& fourCc, const PixelFunction& pixel);

// One colour everywhere.
inline PixelFunction Solid(uint32_t argb) {
    return [argb](int, int) { return argb; };
}

}  // namespace rv::test
