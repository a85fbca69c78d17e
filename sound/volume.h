// Volumes in hundredths of a decibel, as scripts give them: 0 is full level,
// -600 half the amplitude. A channel goes from -9600 to 0, the master from
// -10000 up to +1000, which amplifies.
#pragma once

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rv::sound {

constexpr int32_t kChannelVolumeMin = -9600, kChannelVolumeMax = 0;
constexpr int32_t kMasterVolumeMin = -10000, kMasterVolumeMax = 1000;

inline int32_t ClampChannelVolume(int32_t v) { return std::clamp(v, kChannelVolumeMin, kChannelVolumeMax); }
inline int32_t ClampMasterVolume(int32_t v) { return std::clamp(v, kMasterVolumeMin, kMasterVolumeMax); }

// The linear amplitude factor of a volume.
inline double Gain(int32_t hundredthsOfDecibel) { return std::pow(10.0, hundredthsOfDecibel / 2000.0); }

// The mixer's own volume scale (0 to MIX_MAX_VOLUME) for a channel volume.
inline int MixerVolume(int32_t hundredthsOfDecibel) {
    long v = std::lround(Gain(ClampChannelVolume(hundredthsOfDecibel)) * MIX_MAX_VOLUME);
    return int(std::clamp(v, 0L, long(MIX_MAX_VOLUME)));
}

}  // namespace rv::sound
