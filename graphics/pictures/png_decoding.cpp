#include "graphics/pictures/png_decoding.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace rv::graphics {

namespace {

struct Input {
    const uint8_t* data;
    std::size_t length;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep to, png_size_t count) {
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (count > input->length - input->at) png_error(png, "cut short");
    std::memcpy(to, input->data + input->at, count);
    input->at += count;
}

void Ignore(png_structp, png_const_charp) {}

// Everything that lives across the setjmp is set up before it, so that a
// longjmp from libpng leaves nothing to undo but the read struct.
bool Decode(png_structp png, png_infop info, Input* input, int32_t width, int32_t height,
            std::vector<png_bytep>* rows, Pixels* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, input, ReadFromMemory);
    // Every chunk's CRC is checked still; the zlib stream's own checksum
    // over the whole picture would only check the same bytes again.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    if (w != png_uint_32(width) || h != png_uint_32(height)) return false;
    png_set_strip_16(png);
    png_set_packing(png);
    // Palettes to RGB, grey below 8 bits to 8, tRNS to alpha.
    png_set_expand(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);  // B, G, R, A in memory: 0xAARRGGBB words on little-endian machines
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) return false;
    out->argb.resize(std::size_t(width) * std::size_t(height));
    for (int32_t y = 0; y < height; ++y)
        (*rows)[std::size_t(y)] = reinterpret_cast<png_bytep>(out->argb.data() + std::size_t(y) * std::size_t(width));
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    out->width = width;
    out->height = height;
    return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, std::size_t length, int32_t width, int32_t height, Pixels* out) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "B, G, R, A bytes are 0xAARRGGBB words here only");
    if (width <= 0 || height <= 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Ignore);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    Input input{data, length, 0};
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    const bool ok = info && Decode(png, info, &input, width, height, &rows, out);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        out->argb.clear();
        out->width = out->height = 0;
    }
    return ok;
}

}  // namespace rv::graphics
