/*
 * Identifies a picture file by its extension, reads its size from the header and decodes its
 * pixels to 32-bit ARGB. ReadPictureSize comes first: it checks the raw bytes and refuses sizes
 * the data could not hold, before memory is set aside for them. DecodePicture then takes that size
 * and fails if the decoder finds another. DDS and PNG go to their own decoders, while BMP and TGA
 * pass through SDL_image and a format conversion.
 */
#include "graphics/pictures/picture_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "graphics/pictures/dds_reader.h"
#include "graphics/pictures/png_decoding.h"

namespace rv::graphics {

namespace {

constexpr int32_t kMaximumEdge = 16384;
// No picture format here packs more than about a thousand pixels' worth of
// 32-bit texels into a byte (deflate's limit); a header claiming more than
// that is not believed.
constexpr uint64_t kMaximumExpansion = 1100;
// Claims of up to 16 MiB of texels, such as 2048 x 2048, pass whatever the file's length, so small
// files of a single colour are not refused.
constexpr uint64_t kAlwaysBelievedBytes = 16u << 20;

// Each byte is widened to unsigned before the shift, since shifting a high byte by 24 as an int
// could run into the sign bit.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24; }
// The result is signed: a stored size of 40000 reads as -25536, which Plausible then refuses.
int16_t Le16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Every chunk up to IEND lies inside the data: one that claims to run past
// the end is damage, refused before a decoder sets out to read (and buffer)
// what it claims.
bool PngChunksFit(const uint8_t* data, std::size_t length) {
    // The chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its
    // data and a 4-byte CRC, hence the 12 bytes added to the size; the walk therefore moves on
    // even over empty chunks.
    std::size_t at = 8;
    while (at + 8 <= length) {
        const uint64_t size = Be32(data + at);
        if (size > 0x7FFFFFFFu || at + 12 + size > length) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += std::size_t(12 + size);
    }
    // Data that ends without an IEND, but with no chunk overrunning it, is left for the decoder to
    // judge.
    return true;
}

bool Plausible(int64_t width, int64_t height, std::size_t length) {
    if (width <= 0 || height <= 0 || width > kMaximumEdge || height > kMaximumEdge) return false;
    // A 4096 x 4096 picture needs 67108864 bytes of texels, so its file must have at least 61008
    // bytes. The edge limit is tested first, which keeps this product small.
    const uint64_t texels = uint64_t(width) * uint64_t(height) * 4;
    return texels <= kAlwaysBelievedBytes || texels / kMaximumExpansion <= length;
}

const char* TypeName(PictureKind kind) {
    switch (kind) {
        case PictureKind::Bmp: return "BMP";
        case PictureKind::Png: return "PNG";
        case PictureKind::Tga: return "TGA";
        default: return nullptr;
    }
}

}  // namespace

PictureKind KindOfName(const std::string& name, std::string* extension) {
    // Only the last dot counts, even one in a folder name: "pics.v2/logo" gives the extension
    // "v2/logo" and is Unsupported.
    const std::size_t dot = name.rfind('.');
    *extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::string upper = *extension;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (upper == "BMP") return PictureKind::Bmp;
    if (upper == "PNG") return PictureKind::Png;
    if (upper == "DDS") return PictureKind::Dds;
    if (upper == "TGA") return PictureKind::Tga;
    return PictureKind::Unsupported;
}

bool ReadPictureSize(PictureKind kind, const uint8_t* data, std::size_t length, int32_t* width, int32_t* height) {
    // 64 bits hold every 32-bit header value, so a PNG width over INT32_MAX stays positive until
    // the edge limit refuses it, and the lowest BMP height can be negated without overflow.
    int64_t w = 0, h = 0;
    switch (kind) {
        case PictureKind::Bmp:
            if (length < 26 || data[0] != 'B' || data[1] != 'M') return false;
            w = int32_t(Le32(data + 18));
            // A negative height is a picture stored top row first.
            h = int32_t(Le32(data + 22));
            if (h < 0) h = -h;
            break;
        case PictureKind::Png:
            if (length < 24 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 || !PngChunksFit(data, length))
                return false;
            w = Be32(data + 16);
            h = Be32(data + 20);
            break;
        case PictureKind::Dds: {
            int32_t dw = 0, dh = 0;
            if (!ReadDdsSize(data, length, &dw, &dh)) return false;
            w = dw, h = dh;
            break;
        }
        case PictureKind::Tga: {
            if (length < 18) return false;
            w = Le16(data + 12);
            h = Le16(data + 14);
            // Uncompressed pictures must hold all their pixels (the decoder
            // would leave the missing ones undefined).
            const uint8_t type = data[2], bits = data[16];
            // Types 1, 2 and 3 are the uncompressed ones; the run-length encoded types have no
            // fixed data size to check. The pixels follow the 18-byte header, the identification
            // text and the colour map, with bits rounded up to whole bytes: 100 x 50 at 24 bits
            // with neither extra needs 15018 bytes.
            if ((type == 1 || type == 2 || type == 3) && w > 0 && h > 0) {
                const uint64_t colourMap = data[1] ? uint64_t(data[5] | data[6] << 8) * ((data[7] + 7) / 8) : 0;
                const uint64_t need = 18 + uint64_t(data[0]) + colourMap + uint64_t(w) * uint64_t(h) * ((bits + 7) / 8);
                if (need > length) return false;
            }
            break;
        }
        case PictureKind::Unsupported: return false;
    }
    if (!Plausible(w, h, length)) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

bool DecodePicture(PictureKind kind, const uint8_t* data, std::size_t length, int32_t width, int32_t height,
                   Pixels* out) {
    if (kind == PictureKind::Dds) {
        int32_t w = 0, h = 0;
        // A failure here can leave pixels in out->argb while its width and height are unchanged,
        // so callers must not use *out after false.
        if (!DecodeDds(data, length, &w, &h, &out->argb) || w != width || h != height) return false;
        out->width = w;
        out->height = h;
        return true;
    }
    if (kind == PictureKind::Png) return DecodePng(data, length, width, height, out);
    const char* type = TypeName(kind);
    // The memory stream below takes its length as an int, so longer data is refused before the
    // cast could cut it.
    if (!type || length > size_t(INT32_MAX)) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(data, int(length));
    if (!stream) return false;
    // The 1 makes SDL_image close the stream, also on failure, so it must not be closed here. The
    // type is named because TGA has no signature to detect it by.
    SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 1, type);
    if (!decoded) return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!converted) return false;
    bool ok = converted->w == width && converted->h == height;
    if (ok) {
        out->width = width;
        out->height = height;
        out->argb.resize(std::size_t(width) * std::size_t(height));
        // Rows are copied one at a time because the surface's pitch may be wider than width * 4,
        // while argb has no gaps between rows.
        for (int y = 0; y < height; ++y)
            std::memcpy(out->argb.data() + std::size_t(y) * std::size_t(width),
                        static_cast<const uint8_t*>(converted->pixels) + std::size_t(y) * std::size_t(converted->pitch),
                        std::size_t(width) * 4);
    }
    SDL_FreeSurface(converted);
    return ok;
}

}  // namespace rv::graphics
