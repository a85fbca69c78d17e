/*
 * Reads one index out of an index buffer's raw bytes and widens it to 32 bits, refusing one that
 * ends past the buffer.
 */
#include "graphics/device/buffers.h"

#include <cstring>

namespace rv::graphics {

bool DeviceIndexBuffer::IndexAt(uint64_t i, uint32_t* out) const {
    const uint64_t width = format == IndexFormat::Index16 ? 2 : 4;
    if ((i + 1) * width > Size()) return false;
    if (width == 2) {
        uint16_t v;
        std::memcpy(&v, Data() + i * 2, 2);
        *out = v;
    } else {
        std::memcpy(out, Data() + i * 4, 4);
    }
    return true;
}

}  // namespace rv::graphics
