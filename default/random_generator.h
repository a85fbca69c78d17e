// The linear congruential generator of the C library's classic rand: scripts
// rely on its exact sequence for a given seed.
#pragma once

#include <cstdint>

namespace rv::default_plugin {

class RandomGenerator {
public:
    void Seed(uint32_t seed) { state_ = seed; }
    // 0 to 32767: bits 16 to 30 of the advanced state.
    int32_t Next() {
        state_ = state_ * 214013u + 2531011u;
        return int32_t((state_ >> 16) & 0x7FFFu);
    }

private:
    uint32_t state_ = 1;
};

}  // namespace rv::default_plugin
