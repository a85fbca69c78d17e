// The program's folder (the game folder) and the working folder.
#pragma once

#include <string>

#include "platform/api.h"

namespace rv::platform {

// Folder that holds the running program, without a trailing slash.
RV_PLATFORM_API std::string ProgramFolder();
// Makes the program's folder the working folder; false when that fails.
RV_PLATFORM_API bool EnterProgramFolder();

}  // namespace rv::platform
