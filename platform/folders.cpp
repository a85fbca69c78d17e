#include "platform/folders.h"

#include <limits.h>
#include <unistd.h>

namespace rv::platform {

std::string ProgramFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string folder(path, std::size_t(n));
    std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    folder.resize(slash);
    return folder;
}

bool EnterProgramFolder() { return chdir(ProgramFolder().c_str()) == 0; }

}  // namespace rv::platform
