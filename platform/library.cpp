#include "platform/library.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace rv::platform {

void* LoadLibrary(const char* path) {
    if (!path || !*path) return nullptr;
    // dlopen searches the library path for a name without a slash; a library
    // of the game folder is always named by its path.
    std::string name = path;
    if (name.find('/') == std::string::npos) name = "./" + name;
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindExport(void* library, int number) {
    if (!library) return nullptr;
    char symbol[32];
    std::snprintf(symbol, sizeof symbol, "rvl_export_%d", number);
    return dlsym(library, symbol);
}

void* ProgramModule() { return dlopen(nullptr, RTLD_NOW); }

void FreeLibrary(void* library) {
    if (library) dlclose(library);
}

}  // namespace rv::platform
