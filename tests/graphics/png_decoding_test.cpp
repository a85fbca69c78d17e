// PNG pictures decoded straight by libpng give the pixels SDL_image gives,
// for every colour type and depth, with and without tRNS and interlacing;
// damaged ones fail without a crash.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "graphics/pictures/png_decoding.h"

namespace rv::graphics {
namespace {

// Writes small PNG files into memory with libpng, one for each Variant, and decodes each twice,
// through SDL_image and through DecodePng, to compare the pixels as 32-bit ARGB. The pictures all
// have this one size, which DecodePng is also told to expect. Write's pixel pattern is a plain
// formula of x, y and channel, so expected values can be worked out by hand where SDL_image can't
// serve as the reference. The last test feeds DecodePng wrong sizes, cut files and garbled bytes.
constexpr int kWidth = 13, kHeight = 7;  // odd sizes: rows that end mid-byte, partial interlace passes

// Depth is in bits per channel. Transparency adds a tRNS chunk: a list of alphas for a palette,
// one key colour for the other types.
struct Variant {
    const char* name;
    int colour, depth;
    bool transparency, interlaced;
    bool sdlImageWrong = false;  // SDL_image 2.6 gives this one wrong colours
};

// libpng hands over the file in pieces, so each call adds to the vector that png_set_write_fn
// registered.
void Append(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// A picture with a different value in every channel of every pixel (as far
// as the depth allows).
std::vector<uint8_t> Write(const Variant& v) {
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here. The empty vector returned then trips the
    // caller's assertion.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &file, Append, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, v.depth, v.colour, v.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The number of values a channel can take, held at 256 for 16-bit pictures, which build their
    // values differently below.
    const int levels = 1 << std::min(v.depth, 8);
    if (v.colour == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(static_cast<std::size_t>(levels));
        // The products wrap at 256, so entry 7 is red 3 (259 - 256), green 178 and blue 35.
        for (int i = 0; i < levels; ++i) palette[std::size_t(i)] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5)};
        png_set_PLTE(png, info, palette.data(), levels);
        if (v.transparency) {
            // The first half of the palette gets alphas; entries without one are opaque by the PNG
            // standard. With 16 entries the eight alphas run 0, 31, 63 and so on up to 223.
            std::vector<png_byte> alpha(static_cast<std::size_t>(levels / 2));
            for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = png_byte(i * 255 / alpha.size());
            png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
        }
    } else if (v.transparency) {
        png_color_16 key{};
        key.gray = png_uint_16(1);
        key.red = key.green = key.blue = png_uint_16(levels > 2 ? 3 : 1);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // The palette and transparency must be set before this call, which writes the chunks that
    // precede the pixels.
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const int bits = channels * v.depth;
    // Rounds up to whole bytes: 13 pixels of 4 bits are 52 bits, so 7 bytes.
    std::vector<uint8_t> row(std::size_t((kWidth * bits + 7) / 8));
    // Seven passes for an interlaced picture, otherwise one. libpng wants all rows again in each
    // pass and picks out the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < kHeight; ++y) {
            // Shallow samples are combined into their byte with OR, so bits of the previous row
            // must be gone.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < channels; ++c) {
                    // The sum is at most 87, so 8-bit values don't wrap while shallower ones do.
                    // Times 251 it spreads over both bytes of a 16-bit sample and stays below
                    // 65536: 5 becomes 1255, or 0x04E7.
                    const int value = (x * 3 + y * 5 + c * 7) % (v.depth == 16 ? 65536 : levels) * (v.depth == 16 ? 251 : 1);
                    const int bit = (x * channels + c) * v.depth;
                    if (v.depth == 16) {
                        // PNG stores 16-bit samples high byte first.
                        row[std::size_t(bit / 8)] = uint8_t(value >> 8 & 0xFF);
                        row[std::size_t(bit / 8 + 1)] = uint8_t(value & 0xFF);
                    } else {
                        // The leftmost pixel takes the highest bits. At depth 4, pixel 0 is
                        // shifted by 4 and pixel 1 by 0; at depth 8 the shift is 0.
                        row[std::size_t(bit / 8)] |= uint8_t((value & (levels - 1)) << (8 - v.depth - bit % 8));
                    }
                }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

std::vector<uint32_t> BySdlImage(const std::vector<uint8_t>& file) {
    // The stream reads file in place, and the argument 1 makes SDL_image close it, also when
    // decoding fails.
    SDL_Surface* decoded = IMG_LoadTyped_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1, "PNG");
    if (!decoded) return {};
    // One common format lets palette, grey and colour pictures be compared with the same ARGB
    // values.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    std::vector<uint32_t> pixels;
    // Rows are stepped by pitch, as a surface's row may be longer than its pixels.
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            pixels.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch)[x]);
    SDL_FreeSurface(argb);
    return pixels;
}

TEST(PngDecoding, EveryKindGivesWhatSdlImageGives) {
    const Variant variants[] = {
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb 8 keyed", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette 4 with alpha", PNG_COLOR_TYPE_PALETTE, 4, true, false},
        {"palette 2 interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, true},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 4 keyed", PNG_COLOR_TYPE_GRAY, 4, true, false, true},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const std::vector<uint8_t> file = Write(v);
        ASSERT_FALSE(file.empty());
        std::vector<uint32_t> expected = BySdlImage(file);
        // The correction below indexes by the full size, so a short result has to stop the test
        // first.
        ASSERT_EQ(expected.size(), std::size_t(kWidth * kHeight));
        if (v.sdlImageWrong) {
            // Each 4-bit grey g is g x 0x11, and the key (1) transparent.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // This repeats Write's formula for channel 0 and has to stay in step with it.
                    // Pixel 11,0 has 33 % 16 = 1, the key, and becomes 0x00111111: clear, but with
                    // its grey kept. Pixel 2,1 has 11 and becomes 0xFFBBBBBB.
                    const uint32_t g = uint32_t((x * 3 + y * 5) % 16) * 0x11u;
                    expected[std::size_t(y * kWidth + x)] = (g == 0x11u ? 0u : 0xFF000000u) | g << 16 | g << 8 | g;
                }
        }
        Pixels pixels;
        ASSERT_TRUE(DecodePng(file.data(), file.size(), kWidth, kHeight, &pixels));
        EXPECT_EQ(pixels.width, kWidth);
        EXPECT_EQ(pixels.height, kHeight);
        EXPECT_EQ(pixels.argb, expected);
    }
}

TEST(PngDecoding, DamagedOrMisSizedPicturesFail) {
    const std::vector<uint8_t> file = Write({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
    Pixels pixels;
    EXPECT_FALSE(DecodePng(file.data(), file.size(), kWidth + 1, kHeight, &pixels));
    EXPECT_FALSE(DecodePng(file.data(), file.size(), kWidth, kHeight - 1, &pixels));
    // The cuts leave nothing, the bare signature, part of the header chunk (which ends at byte
    // 33), half the file, and all but the 12-byte end chunk and the byte before it.
    for (std::size_t cut : {std::size_t(0), std::size_t(8), std::size_t(30), file.size() / 2, file.size() - 13}) {
        EXPECT_FALSE(DecodePng(file.data(), cut, kWidth, kHeight, &pixels)) << cut;
        // A failed decode must not leave partly decoded pixels behind.
        EXPECT_TRUE(pixels.argb.empty());
    }
    std::vector<uint8_t> garbled = file;
    // The header chunk and the end chunk stay intact. Bytes 37 to 40 are the type of the chunk
    // after the header, so the first byte changed is its last letter, and then every third byte
    // follows.
    for (std::size_t i = 40; i < garbled.size() - 12; i += 3) garbled[i] ^= 0x5A;
    EXPECT_FALSE(DecodePng(garbled.data(), garbled.size(), kWidth, kHeight, &pixels));
}

}  // namespace
}  // namespace rv::graphics
