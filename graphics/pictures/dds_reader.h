// DDS pictures: uncompressed 24- and 32-bit RGB(A) with channel masks, and
// DXT1, DXT3 and DXT5 blocks (decoded by libsquish). Level 0 only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rv::graphics {

// Header: width and height of level 0; false when the data cannot be a DDS.
bool ReadDdsSize(const uint8_t* data, std::size_t length, int32_t* width, int32_t* height);
// Level 0 as 0xAARRGGBB; false for formats it does not read or data cut short.
bool DecodeDds(const uint8_t* data, std::size_t length, int32_t* width, int32_t* height,
               std::vector<uint32_t>* argb);
// Keeps the block decoder's library loaded for the life of the process: it
// brings an OpenMP runtime whose state is freed only at exit, so unloading it
// with the plug-in would leak it and a reload would start it anew.
void PinBlockDecoder();

}  // namespace rv::graphics
