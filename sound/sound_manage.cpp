#include "sound/sound_manage.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/message.h"
#include "sound/arguments.h"
#include "sound/module_state.h"
#include "sound/sound.h"
#include "sound/volume.h"

namespace rv::sound {

namespace {

// 44.1 kHz stereo, 16-bit; the device gets exactly this (SDL converts for it
// when it needs another format), so the master stage knows its samples.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// 512 frames are 11.6 ms: an effect started between two buffers is mixed
// into the next one, so it is heard within two buffers plus what the device
// itself queues.
constexpr int kBufferFrames = 512;
constexpr int kFirstMixerChannels = 16;
constexpr int kMostMixerChannels = 256;

// The General MIDI sound font the set-up installs.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Master gain, applied by the audio thread to the whole mix.
std::atomic<float> masterGain{1.0f};

void SDLCALL ApplyMasterGain(void*, Uint8* stream, int length) {
    float gain = masterGain.load(std::memory_order_relaxed);
    if (gain == 1.0f) return;
    auto* samples = reinterpret_cast<Sint16*>(stream);
    for (int i = 0, n = length / int(sizeof(Sint16)); i < n; ++i) {
        float v = std::nearbyint(samples[i] * gain);
        samples[i] = Sint16(v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : v);
    }
}

// A failed set-up step: its message (no caption), then the run ends.
bool SetUpFailed(const char* message) {
    std::fprintf(stderr, "Sonvik.rvl: %s\n", SDL_GetError());
    platform::ShowMessage(message, nullptr);
    RequestQuit();
    return false;
}

void ShowVolumeFailure() { platform::ShowMessage("ボリューム変更に失敗", nullptr); }

}  // namespace

SoundManage::SoundManage() {
    Module().manager = this;
    if (Open())
        for (int32_t channel = 0; channel < kChannelCount; ++channel) SetVolume(channel, 0);
}

bool SoundManage::Open() {
    // No window is needed: the device is opened without one.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SetUpFailed("エラー : DirectMusic : ①");
    audioStarted_ = true;
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames, nullptr, 0) != 0)
        return SetUpFailed("エラー : DirectMusic : ②");
    open_ = true;
    masterGain.store(1.0f);
    Mix_SetPostMix(ApplyMasterGain, nullptr);
    if (Mix_AllocateChannels(kFirstMixerChannels) != kFirstMixerChannels)
        return SetUpFailed("エラー : DirectMusic : ③");
    effectChannels_.assign(kFirstMixerChannels, -1);
    // The decoders beyond WAV. MIDI plays through FluidSynth with the General
    // MIDI font, unless SDL_SOUNDFONTS names another.
    const char* fonts = std::getenv("SDL_SOUNDFONTS");
    if (!(fonts && *fonts) && access(kSoundFont, R_OK) == 0) fontSet_ = Mix_SetSoundFonts(kSoundFont) != 0;
    if (Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_MID | MIX_INIT_OPUS) == 0)
        return SetUpFailed("エラー : DirectMusic : ⑤");
    decodersReady_ = true;
    return true;
}

SoundManage::~SoundManage() {
    ShutDown();
    if (Module().manager == this) Module().manager = nullptr;
}

void SoundManage::ShutDown() {
    // Sounds outlive the mixer when the script deletes it first; they become
    // empty here, while the mixer can still stop what they play.
    for (Sound* sound : Module().sounds) sound->Release();
    currentMusic_ = nullptr;
    if (open_) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
    }
    open_ = false;
    if (decodersReady_) Mix_Quit();
    decodersReady_ = false;
    if (fontSet_) Mix_SetSoundFonts(nullptr);
    fontSet_ = false;
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
}

void SoundManage::SetVolume(int32_t channel, int32_t volume) {
    if (channel >= 0 && channel < kChannelCount) {
        // The value is kept even when the mixer cannot take it.
        volume = ClampChannelVolume(volume);
        channelVolumes_[channel] = volume;
        if (!open_) return ShowVolumeFailure();
        int level = MixerVolume(volume);
        if (channel == kBgmChannel) {
            Mix_VolumeMusic(level);
            return;
        }
        for (std::size_t i = 0; i < effectChannels_.size(); ++i)
            if (effectChannels_[i] == channel) Mix_Volume(int(i), level);
        return;
    }
    volume = ClampMasterVolume(volume);
    masterVolume_ = volume;
    if (!open_) return ShowVolumeFailure();
    masterGain.store(float(Gain(volume)));
}

int32_t SoundManage::GetVolume(int32_t channel) const {
    if (channel >= 0 && channel < kChannelCount) return channelVolumes_[channel];
    return masterVolume_;
}

bool SoundManage::StartMusic(Mix_Music* music) {
    if (!open_ || !music || Mix_PlayMusic(music, -1) != 0) return false;
    currentMusic_ = music;
    return true;
}

void SoundManage::StopMusic(Mix_Music* music) {
    if (!music || music != currentMusic_) return;
    if (open_) Mix_HaltMusic();
    currentMusic_ = nullptr;
}

bool SoundManage::IsMusicPlaying(Mix_Music* music) const {
    return open_ && music && music == currentMusic_ && Mix_PlayingMusic();
}

int SoundManage::StartEffect(Mix_Chunk* chunk, int32_t channel) {
    if (!open_ || !chunk) return -1;
    // Only this thread starts channels, so a channel found idle stays idle
    // until it is started here; the audio thread only ends them.
    int count = Mix_AllocateChannels(-1), idle = -1;
    for (int i = 0; i < count && idle < 0; ++i)
        if (!Mix_Playing(i)) idle = i;
    if (idle < 0) {
        if (count >= kMostMixerChannels || Mix_AllocateChannels(count * 2) != count * 2) return -1;
        idle = count;
    }
    effectChannels_.resize(std::size_t(Mix_AllocateChannels(-1)), -1);
    effectChannels_[std::size_t(idle)] = channel;
    Mix_Volume(idle, MixerVolume(channelVolumes_[channel]));
    return Mix_PlayChannel(idle, chunk, 0);
}

void SoundManage::StopEffect(Mix_Chunk* chunk, int mixerChannel) {
    if (IsEffectPlaying(chunk, mixerChannel)) Mix_HaltChannel(mixerChannel);
}

bool SoundManage::IsEffectPlaying(Mix_Chunk* chunk, int mixerChannel) const {
    return open_ && chunk && mixerChannel >= 0 && mixerChannel < Mix_AllocateChannels(-1) &&
           Mix_GetChunk(mixerChannel) == chunk && Mix_Playing(mixerChannel);
}

Value* SoundManage::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    switch (method) {
        case kBgm: return Answer(result, kBgmChannel);
        case kSe: return Answer(result, kSeChannel);
        case kVoice: return Answer(result, kVoiceChannel);
        case kSetVolume: {
            Value channel = Argument(args, 0), volume = Argument(args, 1);
            SetVolume(channel.ToInteger(), volume.ToInteger());
            return Answer(result, 0);
        }
        case kGetVolume: {
            Value channel = Argument(args, 0);
            return Answer(result, GetVolume(channel.ToInteger()));
        }
        default: return Answer(result, 0);
    }
}

}  // namespace rv::sound
