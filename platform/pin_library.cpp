#include "platform/pin_library.h"

#include <dlfcn.h>

namespace rv::platform {

bool PinLibraryOf(const void* symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) == 0 || !info.dli_fname) return false;
    // The library is loaded already; this only marks it never to be unloaded.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace rv::platform
