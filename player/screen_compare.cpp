/*
 * Compares two pictures pixel by pixel, counts those beyond a tolerance and can paint a picture of
 * them, red over a darkened grey copy of the actual one.
 */
#include "player/screen_compare.h"

#include <cstdlib>

namespace rv::player {

namespace {

// Each of the four bytes, alpha included, is judged alone; a difference equal to the tolerance
// still passes.
bool Differs(uint32_t a, uint32_t b, int32_t tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int delta = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (std::abs(delta) > tolerance) return true;
    }
    return false;
}

// The pixel's brightness, a third of the way up from black.
uint32_t Faint(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // The weights add up to 256, so the shift brings the sum back to 0 to 255: white gives 255,
    // then 85 after the division.
    const uint32_t grey = (r * 77 + g * 150 + b * 29) >> 8;
    const uint32_t faint = grey / 3;
    return 0xFF000000u | faint << 16 | faint << 8 | faint;
}

}  // namespace

int64_t CountDifferentPixels(const platform::ArgbPicture& stored, const platform::ArgbPicture& actual,
                             int32_t tolerance, platform::ArgbPicture* difference) {
    if (difference) *difference = actual;
    int64_t count = 0;
    for (std::size_t i = 0; i < actual.pixels.size() && i < stored.pixels.size(); ++i) {
        const bool differs = Differs(stored.pixels[i], actual.pixels[i], tolerance);
        count += differs;
        if (difference) difference->pixels[i] = differs ? 0xFFFF0000u : Faint(actual.pixels[i]);
    }
    return count;
}

}  // namespace rv::player
