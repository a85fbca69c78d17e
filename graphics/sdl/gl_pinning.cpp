/*
 * Walks the shared objects loaded in the process, picks those whose file name belongs to the GL
 * stack, and opens each again with a flag that keeps it loaded until the process ends.
 */
#include "graphics/sdl/gl_pinning.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace rv::graphics {

namespace {

bool IsGlLibrary(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const std::string name = slash ? slash + 1 : path;
    for (const char* prefix : {"libGL", "libEGL", "libglapi", "libgallium", "libLLVM"})
        if (name.rfind(prefix, 0) == 0) return true;
    return name.find("_dri.so") != std::string::npos;
}

}  // namespace

void PinGlLibraries() {
    std::vector<std::string> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is usually reported with an empty name, which is skipped.
            if (info->dlpi_name && *info->dlpi_name && IsGlLibrary(info->dlpi_name))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            // Zero continues the walk; any other value would end it at this library.
            return 0;
        },
        &found);
    // Each is loaded already; this only marks it never to be unloaded.
    for (const std::string& path : found) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace rv::graphics
