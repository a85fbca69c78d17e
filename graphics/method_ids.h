// Class and method ids of the graphics plug-in's tables, as compiled scripts
// carry them.
#pragma once

#include <cstdint>

namespace rv::graphics {

enum : int32_t { kGraphicsClass = 100 };

enum : int32_t {
    kScreenMode = 100,
    kFont = 101,
    kViewXYZ = 102,
    kViewType = 103,
    kSetAspect = 104,
};

}  // namespace rv::graphics
