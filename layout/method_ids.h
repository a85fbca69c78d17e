// Class and method ids of Panefold.rvl. The numbers are written into
// compiled scripts, so they never change.
#pragma once

#include <cstdint>

namespace rv::layout {

enum ClassId : int32_t {
    kPanefoldClass = 100,
};

enum MethodId : int32_t {
    kOpenPage = 100,
    kClosePage = 101,
    kGetEvent = 103,
    kLockPage = 104,
    kUnLockPage = 105,
    kGetValue = 106,
    kSetValue = 107,
    kSetFolder = 108,
    kCommandTxt = 109,
    kActive = 110,
    kSkip = 111,
    kShow = 112,
    kHide = 113,
};

}  // namespace rv::layout
