// What a test sees of a playing movie: the pixels of its current picture,
// taken on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "novel/movie/movie_player.h"
#include "platform/clock.h"

namespace rv::movie::test {

// Colours compared channel by channel, as lossy codecs give them back.
inline bool NearColour(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

class MovieScreen {
public:
    MovieScreen(MoviePlayer& player, int32_t width, int32_t height)
        : player_(player), width_(width), height_(height), pixels_(std::size_t(width) * height) {}

    // Moves the clock on by `ms` and copies the picture of that time.
    uint64_t After(uint32_t ms) {
        platform::Sleep(ms);
        uint64_t number = player_.Advance();
        player_.CopyPicture(pixels_.data(), width_, height_, width_ * 4);
        return number;
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels_[std::size_t(y) * width_ + x]; }
    uint32_t Centre() const { return At(width_ / 2, height_ / 2); }

private:
    MoviePlayer& player_;
    int32_t width_, height_;
    std::vector<uint32_t> pixels_;
};

}  // namespace rv::movie::test
