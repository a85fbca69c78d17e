// SoundManage: the one mixer of the process. It opens the audio device, keeps
// the volumes of the three channels and the master volume, and plays what the
// Sound objects decoded: channel 0 on the mixer's music stream (one music at
// a time, looping), channels 1 and 2 on mixer channels, one per playing sound.
// Neither it nor a Sound is a frame task; the player owns both.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <vector>

#include "contract/script_object.h"
#include "sound/method_ids.h"

namespace rv::sound {

class SoundManage final : public ScriptObject {
public:
    // Opens the device and the mixer; a failing step shows its message and
    // ends the run, leaving the object without audio.
    SoundManage();
    ~SoundManage() override;
    SoundManage(const SoundManage&) = delete;
    SoundManage& operator=(const SoundManage&) = delete;

    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

    // Drops every Sound's audio and closes the mixer and the device; also used
    // when the module is unloaded under a live object.
    void ShutDown();

    // Playback for the Sound objects. Music replaces the music playing and
    // loops; an effect starts on a free mixer channel, whose number it gives
    // (-1 when it could not start).
    bool StartMusic(Mix_Music* music);
    void StopMusic(Mix_Music* music);
    bool IsMusicPlaying(Mix_Music* music) const;
    int StartEffect(Mix_Chunk* chunk, int32_t channel);
    void StopEffect(Mix_Chunk* chunk, int mixerChannel);
    bool IsEffectPlaying(Mix_Chunk* chunk, int mixerChannel) const;

private:
    // The set-up steps in order; false at the first that fails.
    bool Open();
    void SetVolume(int32_t channel, int32_t volume);
    int32_t GetVolume(int32_t channel) const;

    bool audioStarted_ = false;  // SDL's audio subsystem
    bool open_ = false;          // the device and the mixer
    bool decodersReady_ = false;
    bool fontSet_ = false;  // the mixer holds our sound font's path
    int32_t channelVolumes_[kChannelCount] = {};
    int32_t masterVolume_ = 0;
    Mix_Music* currentMusic_ = nullptr;  // the music last started, while it plays
    std::vector<int32_t> effectChannels_;  // the script channel of the sound last started on each mixer channel
};

}  // namespace rv::sound
