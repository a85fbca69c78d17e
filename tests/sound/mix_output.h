// Reading what SDL's disk audio driver wrote (the mix as 16-bit stereo frames
// at the mixer's rate) and finding the test sounds in it.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/sound/test_sounds.h"

namespace rv::test {

class MixOutput {
public:
    explicit MixOutput(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Frames written so far. The driver writes through a stdio buffer, so the
    // file may lag the mix by up to 4096 bytes.
    int64_t FramesWritten() const {
        struct stat s{};
        return stat(path_.c_str(), &s) == 0 ? int64_t(s.st_size) / 4 : 0;
    }
    // Waits until at least `frames` are written; false after `seconds`.
    bool WaitFor(int64_t frames, double seconds = 20) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (FramesWritten() < frames) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Everything written, after the device was closed.
    Samples Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Samples s(bytes.size() / 2);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
        return s;
    }

private:
    std::string path_;
};

// A change asked for when `FramesWritten` said n shows in the mix at some
// frame from n on, but no later than this many frames after it.
constexpr int64_t kSettleFrames = 4096;

inline int16_t LeftAt(const Samples& mix, int64_t frame) { return mix[std::size_t(2 * frame)]; }
inline int16_t RightAt(const Samples& mix, int64_t frame) { return mix[std::size_t(2 * frame + 1)]; }

// The frame index of `pattern` whose samples equal the mix's frame, or -1.
inline int IndexIn(const Pattern& pattern, const Samples& mix, int64_t frame) {
    int16_t left = LeftAt(mix, frame);
    if (RightAt(mix, frame) != -left) return -1;
    int64_t offset = int64_t(left) - pattern.base;
    if (offset < 0 || offset >= pattern.span) return -1;
    // step * i = offset (mod span): i = offset * step^-1 (mod span).
    int64_t t = 0, nextT = 1, r = pattern.span, nextR = pattern.step % pattern.span;
    while (nextR != 0) {
        int64_t q = r / nextR;
        t = std::exchange(nextT, t - q * nextT);
        r = std::exchange(nextR, r - q * nextR);
    }
    int64_t i = (offset * ((t % pattern.span + pattern.span) % pattern.span)) % pattern.span;
    return i < pattern.frames ? int(i) : -1;
}

// The first frame in [from, to) that is not silent, or -1.
inline int64_t FirstSound(const Samples& mix, int64_t from, int64_t to) {
    for (int64_t f = from; f < to; ++f)
        if (LeftAt(mix, f) != 0 || RightAt(mix, f) != 0) return f;
    return -1;
}

// Root mean square of the left samples of [from, to).
inline double Rms(const Samples& mix, int64_t from, int64_t to) {
    double sum = 0;
    for (int64_t f = from; f < to; ++f) sum += double(LeftAt(mix, f)) * LeftAt(mix, f);
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

}  // namespace rv::test
