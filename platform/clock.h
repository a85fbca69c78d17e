// The millisecond clock: steady, unsigned 32-bit, wrapping, counted from the
// first use in the process. With RV_VIRTUAL_CLOCK=1 it is a virtual clock that
// moves only when Sleep is called, so tests run frames at full speed and the
// same way every time.
#pragma once

#include <cstdint>

#include "platform/api.h"

namespace rv::platform {

RV_PLATFORM_API uint32_t NowMs();
RV_PLATFORM_API void Sleep(uint32_t ms);
RV_PLATFORM_API bool IsVirtualClock();

}  // namespace rv::platform
