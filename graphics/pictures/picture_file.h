// Picture files: their size read from the header by the extension of the
// name (BMP, PNG, DDS, TGA) and their pixels decoded (SDL_image for BMP, PNG
// and TGA; our own reader for DDS). Damaged or implausible files are refused
// before anything large is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rv::graphics {

enum class PictureKind : uint8_t { Bmp, Png, Dds, Tga, Unsupported };

// By the text after the last '.', ignoring ASCII case; *extension gets that
// text as written.
PictureKind KindOfName(const std::string& name, std::string* extension);

// The width and height the header gives; false when the data is too short
// for the header, the size is not a plausible picture (zero, negative, an
// edge over 16384, or more pixels than the data could hold) or, in a PNG, a
// chunk runs past the end of the data.
bool ReadPictureSize(PictureKind kind, const uint8_t* data, std::size_t length, int32_t* width, int32_t* height);

struct Pixels {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, straight alpha, rows of width
};

// Decodes the whole picture; false when it cannot be decoded or its size is
// not the header's.
bool DecodePicture(PictureKind kind, const uint8_t* data, std::size_t length, int32_t width, int32_t height,
                   Pixels* out);

}  // namespace rv::graphics
