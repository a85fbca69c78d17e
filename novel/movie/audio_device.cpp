/*
 * Lets SDL's audio thread pull sound from the track through Fill. device_ and subsystem_ record
 * how far set-up got, so the destructor undoes just those steps.
 */
#include "novel/movie/audio_device.h"

namespace rv::movie {

AudioDevice::AudioDevice(SoundTrack& track) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    subsystem_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = SoundTrack::kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = SoundTrack::kChannels;
    wanted.samples = 1024;
    wanted.callback = &AudioDevice::Fill;
    wanted.userdata = &track;
    SDL_AudioSpec obtained;
    // Allowing no changes makes SDL convert, so Fill can count on the wanted format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

AudioDevice::~AudioDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::SetPlaying(bool playing) {
    if (device_) SDL_PauseAudioDevice(device_, playing ? 0 : 1);
}

void AudioDevice::Fill(void* track, Uint8* stream, int length) {
    // Bytes become stereo frames: 4096 / (2 * 2) = 1024.
    static_cast<SoundTrack*>(track)->Take(reinterpret_cast<int16_t*>(stream),
                                          length / int(SoundTrack::kChannels * sizeof(int16_t)));
}

}  // namespace rv::movie
