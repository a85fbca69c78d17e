/*
 * Decides whether GL would draw on the CPU, from cheap hints before a window exists or from the
 * current context's own name afterwards. The early check takes Mesa's environment variables first,
 * then asks the X server under SDL's x11 driver and looks for GPU device nodes under any other.
 * Both routes share one match on renderer names.
 */
#include "graphics/sdl/software_gl.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace rv::graphics {

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

bool MesaToldSoftware() {
    if (Set("LIBGL_ALWAYS_SOFTWARE")) return true;
    const char* gallium = std::getenv("GALLIUM_DRIVER");
    return gallium && IsSoftwareGlName(gallium);
}

bool XServerRendersDirect() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return true;  // not ours to judge: SDL reached some display
    bool direct = false;
    int opcode = 0, event = 0, error = 0;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
        if (XQueryExtension(display, extension, &opcode, &event, &error)) direct = true;
    XCloseDisplay(display);
    return direct;
}

bool GpuDeviceNode() {
    // With the error code, a missing /dev/dri yields an empty loop instead of an exception, and
    // the last check still runs.
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", failed)) {
        const std::string name = entry.path().filename().string();
        // A node counts only if this process may read and write it, so card0 without permission is
        // passed over.
        if ((name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) &&
            access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return access("/dev/nvidia0", R_OK | W_OK) == 0;
}

}  // namespace

bool OnlySoftwareGl() {
    if (MesaToldSoftware()) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) return !XServerRendersDirect();
    return !GpuDeviceNode();
}

bool IsSoftwareGlName(const char* renderer) {
    if (!renderer) return false;
    std::string name = renderer;
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "swr", "software rasterizer"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

bool CurrentGlIsSoftware() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // Looked up at run time, so nothing here links against GL.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    return IsSoftwareGlName(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

}  // namespace rv::graphics
