// State of the sound plug-in shared by its objects, one per loaded module:
// the host, the one SoundManage and every live Sound.
#pragma once

#include <vector>

namespace rv {
class HostServices;
}

namespace rv::sound {

class SoundManage;
class Sound;

struct ModuleState {
    HostServices* host = nullptr;     // from export 1, valid for the run
    SoundManage* manager = nullptr;   // the mixer while it exists; every Sound plays through it
    std::vector<Sound*> sounds;       // every Sound that exists, in creation order
};

ModuleState& Module();

// Ends the run at the main loop's next check (nothing without a host).
void RequestQuit();

}  // namespace rv::sound
