// An SDL audio device that plays a SoundTrack: 16-bit stereo at 48 kHz (SDL
// converts for the hardware). Opened, played, paused and closed on the main
// thread; SDL's audio thread takes the sound from the track.
#pragma once

#include <SDL.h>

#include "novel/movie/sound_track.h"

namespace rv::movie {

class AudioDevice {
public:
    // Opens a device, paused; without audio (no driver, no device) the
    // object is closed and does nothing. `track` must outlive the device.
    explicit AudioDevice(SoundTrack& track);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return device_ != 0; }
    void SetPlaying(bool playing);

private:
    static void Fill(void* track, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};

}  // namespace rv::movie
