#include "sound/sound.h"

#include <algorithm>
#include <cstdio>

#include "contract/host_services.h"
#include "platform/heap.h"
#include "platform/message.h"
#include "platform/text.h"
#include "sound/arguments.h"
#include "sound/method_ids.h"
#include "sound/module_state.h"
#include "sound/sound_format.h"
#include "sound/sound_manage.h"

namespace rv::sound {

namespace {

// Effects and voices are decoded whole before they play; longer ones are
// refused rather than filling memory (ten minutes are about 100 MB).
constexpr double kLongestEffectSeconds = 600;

// The mixer's music stream plays MIDI at six times the synthesiser's own
// gain, at which it decodes MIDI for effects; effects are brought up to the
// music's level, so that one file sounds the same on every channel.
constexpr int kMidiEffectGain = 6;

void Amplify(Mix_Chunk* chunk, int factor) {
    auto* samples = reinterpret_cast<Sint16*>(chunk->abuf);
    for (Uint32 i = 0, n = chunk->alen / 2; i < n; ++i)
        samples[i] = Sint16(std::clamp(samples[i] * factor, -32768, 32767));
}

Mix_MusicType MusicType(SoundFormat format) {
    switch (format) {
        case SoundFormat::kWave: return MUS_WAV;
        case SoundFormat::kVorbis: return MUS_OGG;
        case SoundFormat::kOpus: return MUS_OPUS;
        case SoundFormat::kMp3: return MUS_MP3;
        case SoundFormat::kFlac: return MUS_FLAC;
        case SoundFormat::kMidi: return MUS_MID;
        case SoundFormat::kUnknown: break;
    }
    return MUS_NONE;
}

// The length a compressed stream's headers claim, in seconds; below 0 when
// they do not tell. The source stays this function's: the mixer's loaders
// forget to free one they were given when they fail.
double ClaimedSeconds(const void* data, std::size_t size, SoundFormat format) {
    SDL_RWops* source = SDL_RWFromConstMem(data, int(size));
    if (!source) return -1;
    Mix_Music* probe = Mix_LoadMUSType_RW(source, MusicType(format), 0);
    double seconds = probe ? Mix_MusicDuration(probe) : -1;
    if (probe) Mix_FreeMusic(probe);
    SDL_RWclose(source);
    return seconds;
}

// A load the plug-in itself turns down, with the reason for stderr.
bool Refuse(const char* reason) {
    SDL_SetError("%s", reason);
    return false;
}

// "There is no sound": the file is missing or empty. The run ends.
int32_t NoSound(const std::string& name) {
    std::string text = "サウンドがありません\n" + platform::Cp932ToUtf8(name);
    platform::ShowMessage(text.c_str(), "Error / Sound Load");
    RequestQuit();
    return 0;
}

}  // namespace

Sound::Sound() { Module().sounds.push_back(this); }

Sound::~Sound() {
    Release();
    platform::HeapFree(buffer_);
    std::erase(Module().sounds, this);
}

void Sound::Release() {
    Stop();
    if (music_) Mix_FreeMusic(music_);
    if (musicSource_) SDL_RWclose(musicSource_);
    if (chunk_) Mix_FreeChunk(chunk_);
    music_ = nullptr;
    musicSource_ = nullptr;
    chunk_ = nullptr;
    channel_ = 0;
    mixerChannel_ = -1;
}

int32_t Sound::Load(ArgumentList* args) {
    Release();
    Value channelValue = Argument(args, 0), nameValue = Argument(args, 1);
    int32_t channel = std::clamp(channelValue.ToInteger(), int32_t(kBgmChannel), int32_t(kVoiceChannel));
    std::string name = nameValue.ToText();
    HostServices* host = Module().host;
    if (name.empty() || !host) return NoSound(name);
    std::string path = "Wav\\" + name;
    if (!host->ReadResource(path.c_str(), &buffer_)) return NoSound(name);
    std::size_t size = std::min<std::size_t>(host->GetResourceSize(path.c_str()), platform::HeapSize(buffer_));
    if (size == 0) return NoSound(name);
    if (!Decode(name, channel, size)) {
        // Data that no decoder takes ends the run without a message.
        std::fprintf(stderr, "Sonvik.rvl: %s: not played: %s\n", platform::Cp932ToUtf8(name).c_str(), SDL_GetError());
        RequestQuit();
        return 0;
    }
    channel_ = channel;
    Play();
    return 1;
}

bool Sound::Decode(const std::string& name, int32_t channel, std::size_t size) {
    auto* bytes = static_cast<uint8_t*>(buffer_);
    SoundFormat format = DetectFormat(bytes, size);
    if (format == SoundFormat::kUnknown) return Refuse("no known format");
    // A name with ".mid" is read as a standard MIDI file and nothing else.
    if (HasMidiName(name) && format != SoundFormat::kMidi) return Refuse("a .mid name, but not MIDI data");
    if (size > std::size_t(INT32_MAX)) return Refuse("too large");
    if (format == SoundFormat::kMidi) {
        MidiCheck midi = CheckMidi(bytes, size);
        if (!midi.playable) return Refuse("damaged MIDI data, or a song of no length");
        if (channel != kBgmChannel && midi.seconds > kLongestEffectSeconds) return Refuse("too long for an effect");
    } else if (format == SoundFormat::kWave) {
        // WAV data decodes to at most a few times its size, once no chunk
        // claims more than there is.
        ClampWaveChunks(bytes, size);
        if (!WaveFormatFits(bytes, size)) return Refuse("no channel, or a sample rate above what the mixer converts");
    } else if (!FlacMetadataFits(bytes, size)) {
        return Refuse("damaged FLAC metadata");
    } else if (channel != kBgmChannel) {
        // Compressed data can claim any length.
        if (ClaimedSeconds(buffer_, size, format) > kLongestEffectSeconds) return Refuse("too long for an effect");
    }
    SDL_ClearError();
    // The sources stay the plug-in's (the mixer's loaders forget to free one
    // they were given when they fail). Music streams from the buffer, which
    // stays untouched until Release, through its source.
    SDL_RWops* source = SDL_RWFromConstMem(buffer_, int(size));
    if (!source) return false;
    if (channel == kBgmChannel) {
        if (!(music_ = Mix_LoadMUSType_RW(source, MusicType(format), 0))) {
            SDL_RWclose(source);
            return false;
        }
        musicSource_ = source;
        return true;
    }
    chunk_ = Mix_LoadWAV_RW(source, 0);
    SDL_RWclose(source);
    if (!chunk_) return false;
    if (format == SoundFormat::kMidi) Amplify(chunk_, kMidiEffectGain);
    return true;
}

void Sound::Play() {
    SoundManage* manager = Module().manager;
    if (!manager) return;
    Stop();
    bool started = false;
    if (music_) {
        started = manager->StartMusic(music_);
    } else if (chunk_) {
        // A sound without samples has nothing to play and ends at once.
        if (chunk_->alen == 0) return;
        mixerChannel_ = manager->StartEffect(chunk_, channel_);
        started = mixerChannel_ >= 0;
    }
    if (!started) platform::ShowMessage("音楽の再生に失敗しました。", nullptr);
}

void Sound::Stop() {
    SoundManage* manager = Module().manager;
    if (!manager) return;
    if (music_) manager->StopMusic(music_);
    if (chunk_) manager->StopEffect(chunk_, mixerChannel_);
}

bool Sound::Playing() const {
    SoundManage* manager = Module().manager;
    if (!manager) return false;
    if (music_) return manager->IsMusicPlaying(music_);
    return manager->IsEffectPlaying(chunk_, mixerChannel_);
}

Value* Sound::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    // Without the mixer (deleted by the script) nothing is done.
    if (!Module().manager) return Answer(result, 0);
    switch (method) {
        case kLoad: return Answer(result, Load(args));
        case kPlay: Play(); return Answer(result, 1);
        case kStop: Stop(); return Answer(result, 1);  // its argument means nothing
        case kPlaying: return Answer(result, Playing() ? 1 : 0);
        case kRelease: Release(); return Answer(result, 1);
        default: return Answer(result, 1);
    }
}

}  // namespace rv::sound
