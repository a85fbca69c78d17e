// Sonvik.rvl: background music, effects and voices (SoundManage, Sound) on
// SDL2_mixer. The plug-in offers no service object.
#include "contract/exports.h"
#include "contract/host_services.h"
#include "contract/tables.h"
#include "platform/pin_library.h"
#include "sound/method_ids.h"
#include "sound/module_state.h"
#include "sound/sound.h"
#include "sound/sound_manage.h"

namespace rv::sound {

namespace {

// The compiler reads these tables: their order is binding.
const ClassRecord kClasses[] = {
    {"SoundManage", kSoundManageClass},
    {"Sound", kSoundClass},
    {nullptr, 0},
};

const MethodRecord kMethods[] = {
    {"BGM", kBgm},
    {"SE", kSe},
    {"VOICE", kVoice},
    {"SetVolume", kSetVolume},
    {"GetVolume", kGetVolume},
    {"Load", kLoad},
    {"Play", kPlay},
    {"Stop", kStop},
    {"Playing", kPlaying},
    {"Release", kRelease},
    {nullptr, 0},
};

// The mixer library and those it loads (the MIDI synthesiser, its OpenMP
// runtime) keep process-wide state and threads that no unload cleans up;
// they stay from this plug-in's first load until the process ends.
const bool mixerPinned = platform::PinLibraryOf(reinterpret_cast<const void*>(&Mix_OpenAudioDevice));

ModuleState moduleState;
// A mixer the player never destroyed closes the device before the module
// goes, so the audio thread never runs code that is gone.
struct UnloadGuard {
    ~UnloadGuard() {
        if (moduleState.manager) moduleState.manager->ShutDown();
    }
} unloadGuard;

}  // namespace

ModuleState& Module() { return moduleState; }

void RequestQuit() {
    if (HostServices* host = Module().host) host->RequestQuit();
}

}  // namespace rv::sound

using namespace rv::sound;

RVL_EXPORT(void, 1)(rv::HostServices* host) { Module().host = host; }

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }

RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }

// Constructor arguments are ignored and no object is a frame task. One
// SoundManage at a time; a Sound only while it exists.
RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList*) {
    try {
        switch (classId) {
            case kSoundManageClass: return Module().manager ? nullptr : new SoundManage();
            case kSoundClass: return Module().manager ? new Sound() : nullptr;
            default: return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}

RVL_EXPORT(void*, 100)() { return nullptr; }
