// Class and method ids of Sonvik.rvl. The numbers are written into compiled
// scripts, so they never change.
#pragma once

#include <cstdint>

namespace rv::sound {

enum ClassId : int32_t {
    kSoundManageClass = 100,
    kSoundClass = 101,
};

enum MethodId : int32_t {
    // SoundManage
    kVoice = 97,
    kSe = 98,
    kBgm = 99,
    kSetVolume = 100,
    kGetVolume = 101,
    // Sound
    kLoad = 102,
    kPlay = 103,
    kStop = 104,
    kPlaying = 105,
    kRelease = 106,
};

// The three output channels.
enum Channel : int32_t {
    kBgmChannel = 0,    // music: loops, one at a time
    kSeChannel = 1,     // effects: play once, over everything
    kVoiceChannel = 2,  // voices: as effects
};
constexpr int32_t kChannelCount = 3;

}  // namespace rv::sound
