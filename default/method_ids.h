// Class and method ids of Default.rvl. The numbers are written into compiled
// scripts, so they never change.
#pragma once

#include <cstdint>

namespace rv::default_plugin {

enum ClassId : int32_t {
    kSystemClass = 100,
    kDataListClass = 101,
};

enum MethodId : int32_t {
    // System
    kRandom = 100,
    kOpenExe = 101,
    kTextOmitted = 102,
    kGetTextLength = 103,
    kGetFileType = 104,
    kCheckFile = 105,
    kCompChar = 106,
    kShiftChar = 107,
    kGetDate = 108,
    // DataList
    kPush = 200,
    kSize = 201,
    kGet = 202,
    kClear = 203,
};

}  // namespace rv::default_plugin
