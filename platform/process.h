// Starting programs. Nothing goes through a shell: arguments are passed as
// they are, so no text can inject a command.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"

namespace rv::platform {

// Starts `program` with `arguments`, inheriting the working folder, and waits
// until it exits. Its exit status (128 + the signal when a signal ended it),
// or -1 when it could not be started.
RV_PLATFORM_API int RunAndWait(const std::string& program, const std::vector<std::string>& arguments = {});
// Starts `file` with its program (xdg-open) without waiting; an executable
// file with non-empty `parameters` is started itself, the parameters split at
// blanks. False when nothing could be started.
RV_PLATFORM_API bool OpenWithProgram(const std::string& file, const std::string& parameters);

}  // namespace rv::platform
