// The main of every test binary: tests run headless on the virtual clock
// unless the environment already says otherwise. Mesa's shader cache is off:
// its writer thread, still at work when a short GL test exits, races the leak
// checker's stop of every thread at exit, whose tracer then crashes.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("RV_VIRTUAL_CLOCK", "1", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
