// A sound file through the sound plug-in, loaded as the player loads it (its
// library, its exports, a SoundManage with the audio device open), read from
// the data folder by the resource store: a Sound loads it as music, as an
// effect and as a voice, under a name that marks MIDI and one that does not
// (MIDI data as music only, see below); what loads plays, stops and is
// released. The format checks the plug-in makes before a decoder sees the
// data run on it directly as well.
#include <sys/stat.h>

#include "contract/exports.h"
#include "fuzz/stand_in_player.h"
#include "fuzz/targets.h"
#include "platform/library.h"
#include "sound/method_ids.h"
#include "sound/sound_format.h"
#include "tests/support/values.h"

namespace rv::fuzz {

namespace {


struct SoundPlugin {
    CreateObjectExport create = nullptr;
    StandInPlayer host{false};  // the data folder of the target's folder
    ScriptObject* manager = nullptr;  // the one mixer, for the whole process
};

SoundPlugin& Plugin() {
    static SoundPlugin* plugin = [] {
        auto* p = new SoundPlugin;
        void* library = platform::LoadLibrary(RV_BIN_DIR "/PlugIn/Sonvik.rvl");
        auto setHost = reinterpret_cast<SetHostExport>(platform::FindExport(library, 1));
        p->create = reinterpret_cast<CreateObjectExport>(platform::FindExport(library, 4));
        Require(setHost && p->create, "the sound plug-in cannot be loaded");
        setHost(&p->host);
        test::Args none;
        p->manager = p->create(sound::kSoundManageClass, &none);
        Require(p->manager != nullptr, "the sound plug-in made no SoundManage");
        return p;
    }();
    return *plugin;
}

}  // namespace

void RunSound(const uint8_t* data, std::size_t size) {
    SoundPlugin& plugin = Plugin();
    mkdir("dat", 0755);
    mkdir("dat/Wav", 0755);
    WriteInput("dat/Wav/a.snd", data, size);
    WriteInput("dat/Wav/a.mid", data, size);

    std::vector<uint8_t> copy(data, data + size);
    sound::SoundFormat format = sound::DetectFormat(copy.data(), copy.size());
    sound::CheckMidi(copy.data(), copy.size());
    sound::ClampWaveChunks(copy.data(), copy.size());
    // MIDI data that passes the checks goes to the synthesiser as music only:
    // each load reads the whole sound font, and an effect is synthesised
    // whole first, which together cost a hundred times any other input.
    const bool midi = format == sound::SoundFormat::kMidi;

    struct Case {
        int32_t channel;
        const char* name;
    };
    for (Case c : {Case{sound::kBgmChannel, "a.snd"}, Case{sound::kSeChannel, "a.snd"},
                   Case{sound::kVoiceChannel, "a.mid"}, Case{sound::kBgmChannel, "a.mid"}}) {
        if (midi && !(c.channel == sound::kBgmChannel && sound::HasMidiName(c.name))) continue;
        test::Args none;
        ScriptObject* sound = plugin.create(sound::kSoundClass, &none);
        Require(sound != nullptr, "the sound plug-in made no Sound");
        if (test::Call(*sound, sound::kLoad, {test::Int(c.channel), test::Str(c.name)}).integer == 1) {
            test::Call(*sound, sound::kPlaying);
            test::Call(*sound, sound::kStop);
            test::Call(*sound, sound::kPlay);
        }
        sound->ReleaseResources();
        delete sound;
    }
}

}  // namespace rv::fuzz
