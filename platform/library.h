// Dynamic libraries and their numbered exports.
#pragma once

#include "platform/api.h"

namespace rv::platform {

// Loads a library by file path (dlopen, RTLD_NOW | RTLD_LOCAL); null on failure.
// A relative path is taken relative to the working folder.
RV_PLATFORM_API void* LoadLibrary(const char* path);
// The export numbered `number` (symbol rvl_export_<number>), or null.
RV_PLATFORM_API void* FindExport(void* library, int number);
RV_PLATFORM_API void FreeLibrary(void* library);
// The running program's own module: the instance handle the launchers hand
// to the player.
RV_PLATFORM_API void* ProgramModule();

}  // namespace rv::platform
