#include "graphics/device/buffers.h"

#include <cstring>

namespace rv::graphics {

void* ByteBuffer::Lock(uint32_t offset, uint32_t size) {
    if (locked_ || offset > bytes_.size()) return nullptr;
    if (size == 0) size = uint32_t(bytes_.size()) - offset;
    if (uint64_t(offset) + size > bytes_.size()) return nullptr;
    locked_ = true;
    return bytes_.data() + offset;
}

bool DeviceIndexBuffer::IndexAt(uint64_t i, uint32_t* out) const {
    const uint64_t width = format == IndexFormat::Index16 ? 2 : 4;
    if ((i + 1) * width > bytes.Size()) return false;
    if (width == 2) {
        uint16_t v;
        std::memcpy(&v, bytes.Data() + i * 2, 2);
        *out = v;
    } else {
        std::memcpy(out, bytes.Data() + i * 4, 4);
    }
    return true;
}

}  // namespace rv::graphics
