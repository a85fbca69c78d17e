// Sound: one sound of the game data ("Wav\" folder), loaded for one channel
// and played through the SoundManage. Without a SoundManage every method does
// nothing and answers 0.
#pragma once

#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "contract/script_object.h"

namespace rv::sound {

class Sound final : public ScriptObject {
public:
    Sound();
    // Frees the data buffer, which the host's ReadResource allocated on the
    // process heap and this object owns.
    ~Sound() override;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void ReleaseResources() override { Release(); }
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

    // Stops and drops the decoded sound; the data buffer stays for the next
    // Load. Also called by the SoundManage on every Sound before it closes.
    void Release();

private:
    int32_t Load(ArgumentList* args);
    // Decodes the first `size` bytes of the buffer; false when no decoder takes them.
    bool Decode(const std::string& name, int32_t channel, std::size_t size);
    void Play();
    void Stop();
    bool Playing() const;

    void* buffer_ = nullptr;        // the file's bytes; reused and grown by every Load
    Mix_Music* music_ = nullptr;    // channel 0: streamed from the buffer
    SDL_RWops* musicSource_ = nullptr;  // what the music reads the buffer through
    Mix_Chunk* chunk_ = nullptr;    // channels 1 and 2: decoded whole
    int32_t channel_ = 0;
    int mixerChannel_ = -1;         // where the chunk last started
};

}  // namespace rv::sound
