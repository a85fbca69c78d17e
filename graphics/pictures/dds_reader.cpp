/*
 * Decodes DDS pictures into one 32-bit ARGB value per pixel, from DXT1, DXT3 and DXT5 blocks or
 * from plain 24- and 32-bit RGB. DecodeDds takes the size through ReadDdsSize and checks that the
 * body is long enough before it allocates or reads pixels. Only the first image is decoded; bytes
 * after it are ignored.
 */
#include "graphics/pictures/dds_reader.h"

#include <squish.h>

#include <cstring>

#include "platform/pin_library.h"

namespace rv::graphics {

namespace {

constexpr std::size_t kHeaderEnd = 128;  // magic and the 124-byte header
constexpr uint32_t kAlphaPixels = 0x1, kFourCc = 0x4, kRgb = 0x40;

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr uint32_t FourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// The value of `mask`'s bits in `pixel`, scaled to 0..255 (255 for no mask).
uint32_t Channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 255;
    // The mask is not zero here, or the loop below would never end. Example: mask 0xF800 gives
    // shift 11 and max 31, so a field of 16 becomes 16 * 255 / 31 = 131.
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255u / max;
}

}  // namespace

bool ReadDdsSize(const uint8_t* data, std::size_t length, int32_t* width, int32_t* height) {
    if (length < kHeaderEnd || std::memcmp(data, "DDS ", 4) != 0) return false;
    *height = int32_t(U32(data + 12));
    *width = int32_t(U32(data + 16));
    return true;
}

bool DecodeDds(const uint8_t* data, std::size_t length, int32_t* width, int32_t* height,
               std::vector<uint32_t>* argb) {
    // Header sizes above 0x7FFFFFFF turn negative and are refused here along with zero.
    if (!ReadDdsSize(data, length, width, height) || *width <= 0 || *height <= 0) return false;
    const uint64_t w = uint64_t(*width), h = uint64_t(*height);
    const uint32_t flags = U32(data + 80), fourCc = U32(data + 84);
    const uint8_t* body = data + kHeaderEnd;
    const uint64_t available = length - kHeaderEnd;
    if (flags & kFourCc) {
        int squishFlags = 0;
        uint64_t blockBytes = 16;
        if (fourCc == FourCc('D', 'X', 'T', '1')) squishFlags = squish::kDxt1, blockBytes = 8;
        else if (fourCc == FourCc('D', 'X', 'T', '3')) squishFlags = squish::kDxt3;
        else if (fourCc == FourCc('D', 'X', 'T', '5')) squishFlags = squish::kDxt5;
        else return false;
        // Blocks cover 4 x 4 pixels and partial ones count whole: 10 x 6 needs 3 * 2 = 6 blocks,
        // 48 bytes for DXT1 and 96 for the others.
        const uint64_t needed = ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
        if (needed > available) return false;
        std::vector<uint8_t> rgba(std::size_t(w * h * 4));
        squish::DecompressImage(rgba.data(), int(w), int(h), body, squishFlags);
        argb->resize(std::size_t(w * h));
        for (std::size_t i = 0; i < argb->size(); ++i) {
            // squish writes bytes in R, G, B, A order; the result has alpha in the top byte.
            const uint8_t* p = &rgba[i * 4];
            (*argb)[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        return true;
    }
    if (!(flags & kRgb)) return false;
    const uint32_t bits = U32(data + 88);
    if (bits != 24 && bits != 32) return false;
    const uint32_t red = U32(data + 92), green = U32(data + 96), blue = U32(data + 100);
    // Without the flag the mask is 0, which Channel turns into 255, so the picture is opaque.
    const uint32_t alpha = (flags & kAlphaPixels) ? U32(data + 104) : 0;
    const uint64_t bytes = bits / 8;
    // Rows are packed (the pitch is width x bytes, as writers use).
    if (w * h * bytes > available) return false;
    argb->resize(std::size_t(w * h));
    for (std::size_t i = 0; i < argb->size(); ++i) {
        const uint8_t* p = body + i * bytes;
        // Three-byte pixels are put together byte by byte, because U32 would read past the last
        // one.
        const uint32_t pixel = bytes == 4 ? U32(p) : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        (*argb)[i] = Channel(pixel, alpha) << 24 | Channel(pixel, red) << 16 | Channel(pixel, green) << 8 |
                     Channel(pixel, blue);
    }
    return true;
}

void PinBlockDecoder() {
    void (*decompress)(squish::u8*, int, int, void const*, int) = &squish::DecompressImage;
    platform::PinLibraryOf(reinterpret_cast<const void*>(decompress));
}

}  // namespace rv::graphics
