// The program's folder (the game folder) and the working folder.
#pragma once

#include <string>

#include "platform/api.h"

namespace rv::platform {

// Folder that holds the running program, without a trailing slash.
RV_PLATFORM_API std::string ProgramFolder();
// Makes the program's folder the working folder; false when that fails.
// Relative names in the settings RV_RECORD, RV_REPLAY and RV_REPLAY_OUT are
// made absolute first, so they keep naming what they named where the program
// was started.
RV_PLATFORM_API bool EnterProgramFolder();

}  // namespace rv::platform
