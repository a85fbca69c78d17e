/*
 * Finds the folder of the running executable through the /proc/self/exe link and makes it the
 * working folder. Relative values of the file settings are anchored first, because getcwd names
 * the starting folder only until chdir has run.
 */
#include "platform/folders.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/settings.h"

namespace rv::platform {

std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned count.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string folder(path, std::size_t(n));
    std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    folder.resize(slash);
    return folder;
}

namespace {

// Settings that name a file or folder, which a user gives from where the
// program was started.
constexpr const char* kFileSettings[] = {kRecordSetting, kReplaySetting, kReplayOutSetting};

void AnchorFileSettings() {
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder)) return;
    for (const char* name : kFileSettings) {
        const char* value = Setting(name);
        if (!value || *value == '/') continue;
        std::string absolute = std::string(folder) + "/" + value;
        setenv(name, absolute.c_str(), 1);
    }
}

}  // namespace

bool EnterProgramFolder() {
    AnchorFileSettings();
    return chdir(ProgramFolder().c_str()) == 0;
}

}  // namespace rv::platform
