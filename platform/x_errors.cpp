#include "platform/x_errors.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define RV_HAVE_XLIB 1
#endif

namespace rv::platform {

#ifdef RV_HAVE_XLIB
namespace {

std::atomic<int> reported{0};

int NoteXError(Display*, XErrorEvent* error) {
    // A few are enough to see what went wrong; a flood would fill the log.
    if (reported.fetch_add(1) < 8)
        std::fprintf(stderr, "X error %d on request %d.%d (resource 0x%lx) ignored\n", error->error_code,
                     error->request_code, error->minor_code, error->resourceid);
    return 0;
}

}  // namespace

void KeepXErrorsFromEndingTheProcess() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL loads Xlib itself; the engine takes it only when it is there.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) set(NoteXError);
    dlclose(xlib);
}
#else
void KeepXErrorsFromEndingTheProcess() {}
#endif

}  // namespace rv::platform
