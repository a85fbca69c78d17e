// The main of every test binary: tests run headless on the virtual clock
// unless the environment already says otherwise. Mesa's shader cache is off:
// its writer thread, still at work when a short GL test exits, races the leak
// checker's stop of every thread at exit, whose tracer then crashes.
//
// Even so, in sanitizer builds the tracer still crashed now and then in a
// process that had run Mesa's software GL, at one binary layout every time
// under ctest ("Tracer caught signal 11" while stopping the main thread,
// after the tests had passed). A process that loaded Mesa therefore ends
// without the exit-time leak check; each test runs in a process of its own,
// and the same tests on SDL's software renderer keep the check.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool MesaLoaded() {
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"})
        if (void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(handle);
            return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("RV_VIRTUAL_CLOCK", "1", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (MesaLoaded()) {
        std::fflush(nullptr);
        _exit(result);
    }
    return result;
}
