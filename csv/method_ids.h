// Class and method ids of CSV.rvl. The numbers are written into compiled
// scripts, so they never change.
#pragma once

#include <cstdint>

namespace rv::csv {

enum ClassId : int32_t {
    kCsvLoaderClass = 100,
};

enum MethodId : int32_t {
    kLoad = 100,
    kNext = 101,
    kGet = 102,
    kSetLine = 103,
    kCheckEnd = 104,
    kWordCount = 105,
};

}  // namespace rv::csv
