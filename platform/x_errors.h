// Protocol errors of the X server reported to a handler that notes them and
// goes on, in place of Xlib's own, which ends the process. SDL 2 can send a
// wake-up to a window that is being destroyed, and such a harmless error
// must not end a game (or run the process's exit code beside live threads).
#pragma once

#include "platform/api.h"

namespace rv::platform {

// Installs the handler when SDL's video runs on X11; call after SDL's video
// starts, as SDL puts its own handler in then. Does nothing elsewhere.
RV_PLATFORM_API void KeepXErrorsFromEndingTheProcess();

}  // namespace rv::platform
