// One libFuzzer program per target: RV_FUZZ_TARGET names it.
#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rv::fuzz::PrepareTargets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const rv::fuzz::Target* target = rv::fuzz::FindTarget(RV_FUZZ_TARGET);
    rv::fuzz::RunTarget(*target, data, size);
    return 0;
}
