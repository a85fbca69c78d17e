/*
 * Renders a pixel function into the bytes of a complete picture file, held only in memory. PNG and
 * BMP go through an SDL surface and a fixed memory stream, from which the written part is then
 * copied out. TGA and DDS are built as a header followed by pixels or compressed blocks, top row
 * first.
 */
#include "tests/graphics/picture_files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <squish.h>

#include <cstring>

namespace rv::test {

namespace {

// The caller frees the surface. Rows are found by pitch, which may exceed width * 4.
SDL_Surface* Surface(int width, int height, const PixelFunction& pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = pixel(x, y);
    return s;
}

std::vector<uint8_t> Drain(SDL_RWops* rw) {
    // The stream's size would be the whole buffer, so the write position gives the file's length;
    // it must be read before the seek to the start.
    Sint64 size = SDL_RWtell(rw);
    std::vector<uint8_t> bytes(std::size_t(size > 0 ? size : 0));
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    if (!bytes.empty()) SDL_RWread(rw, bytes.data(), 1, bytes.size());
    return bytes;
}

// Lowest byte first: 0x1007 is stored as 07 10 00 00. The four bytes must already exist in b.
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> DdsHeader(int width, int height) {
    // 4 bytes of magic and a 124-byte header, so offsets here count from the start of the file.
    // The pixel format's flags and what follows them, from 80 on, are left to the caller.
    std::vector<uint8_t> b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    Put32(b, 4, 124);
    Put32(b, 8, 0x1007);
    Put32(b, 12, uint32_t(height));
    Put32(b, 16, uint32_t(width));
    Put32(b, 76, 32);
    return b;
}

}  // namespace

std::vector<uint8_t> MakePng(int width, int height, const PixelFunction& pixel) {
    SDL_Surface* s = Surface(width, height, pixel);
    // A memory stream cannot grow, so the buffer leaves ample room for pixels that compress badly.
    std::vector<uint8_t> memory(std::size_t(width) * height * 8 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(memory.data(), int(memory.size()));
    IMG_SavePNG_RW(s, rw, 0);
    std::vector<uint8_t> bytes = Drain(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return bytes;
}

std::vector<uint8_t> MakeBmp(int width, int height, const PixelFunction& pixel) {
    SDL_Surface* s = Surface(width, height, pixel);
    // The 24-bit format drops alpha.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGR24, 0);
    std::vector<uint8_t> memory(std::size_t(width) * height * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(memory.data(), int(memory.size()));
    SDL_SaveBMP_RW(rgb, rw, 0);
    std::vector<uint8_t> bytes = Drain(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(s);
    return bytes;
}

std::vector<uint8_t> MakeTga(int width, int height, const PixelFunction& pixel) {
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;  // uncompressed true colour
    // Sizes are 16-bit, low byte first: 320 becomes 0x40, 0x01.
    b[12] = uint8_t(width), b[13] = uint8_t(width >> 8);
    b[14] = uint8_t(height), b[15] = uint8_t(height >> 8);
    b[16] = 32;
    b[17] = 0x28;  // 8 alpha bits, top row first
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixel(x, y);
            b.push_back(uint8_t(p)), b.push_back(uint8_t(p >> 8)), b.push_back(uint8_t(p >> 16));
            b.push_back(uint8_t(p >> 24));
        }
    return b;
}

std::vector<uint8_t> MakeDds(int width, int height, const PixelFunction& pixel) {
    std::vector<uint8_t> b = DdsHeader(width, height);
    Put32(b, 80, 0x41);  // RGB with alpha
    Put32(b, 88, 32);
    // Red, green, blue and alpha masks, matching 0xAARRGGBB stored as a little-endian word.
    Put32(b, 92, 0x00FF0000u);
    Put32(b, 96, 0x0000FF00u);
    Put32(b, 100, 0x000000FFu);
    Put32(b, 104, 0xFF000000u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            b.resize(b.size() + 4);
            Put32(b, b.size() - 4, pixel(x, y));
        }
    return b;
}

std::vector<uint8_t> MakeDxtDds(int width, int height, const std::string& fourCc, const PixelFunction& pixel) {
    std::vector<uint8_t> b = DdsHeader(width, height);
    Put32(b, 80, 0x4);
    // Copies exactly four characters, so fourCc must hold at least that many.
    std::memcpy(b.data() + 84, fourCc.data(), 4);
    const int flags = fourCc == "DXT1" ? squish::kDxt1 : fourCc == "DXT3" ? squish::kDxt3 : squish::kDxt5;
    std::vector<uint8_t> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixel(x, y);
            uint8_t* q = &rgba[(std::size_t(y) * width + x) * 4];
            // squish takes bytes in R, G, B, A order.
            q[0] = uint8_t(p >> 16), q[1] = uint8_t(p >> 8), q[2] = uint8_t(p), q[3] = uint8_t(p >> 24);
        }
    // Sizes round up to 4 x 4 blocks, of 8 bytes for DXT1 and 16 otherwise: 64 x 32 in DXT1 takes
    // 16 * 8 * 8 = 1024 bytes.
    std::vector<uint8_t> blocks(std::size_t(squish::GetStorageRequirements(width, height, flags)));
    squish::CompressImage(rgba.data(), width, height, blocks.data(), flags);
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

}  // namespace rv::test
