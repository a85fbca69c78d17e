// Vertex and index buffers: caller-owned memory the device draws from.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/graphics_device.h"

namespace rv::graphics {

// Bytes that start zeroed; one Lock at a time. `Self` is the final class,
// which Release frees.
template <typename Interface, typename Self>
class MemoryBuffer : public Interface {
public:
    explicit MemoryBuffer(uint32_t size) : bytes_(size, 0) {}
    uint32_t GetSize() override { return uint32_t(bytes_.size()); }
    void* Lock(uint32_t offset, uint32_t size) override {
        if (locked_ || offset > bytes_.size()) return nullptr;
        if (size == 0) size = uint32_t(bytes_.size()) - offset;
        if (uint64_t(offset) + size > bytes_.size()) return nullptr;
        locked_ = true;
        return bytes_.data() + offset;
    }
    void Unlock() override { locked_ = false; }
    void Release() override { delete static_cast<Self*>(this); }

    uint32_t Size() const { return uint32_t(bytes_.size()); }
    const uint8_t* Data() const { return bytes_.data(); }

protected:
    ~MemoryBuffer() = default;

private:
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
};

class DeviceVertexBuffer final : public MemoryBuffer<VertexBuffer, DeviceVertexBuffer> {
public:
    DeviceVertexBuffer(uint32_t size, uint32_t format) : MemoryBuffer(size), format(format) {}
    const uint32_t format;
};

class DeviceIndexBuffer final : public MemoryBuffer<IndexBuffer, DeviceIndexBuffer> {
public:
    DeviceIndexBuffer(uint32_t size, IndexFormat format) : MemoryBuffer(size), format(format) {}
    // Index i (16 or 32 bits); false past the end.
    bool IndexAt(uint64_t i, uint32_t* out) const;
    const IndexFormat format;
};

}  // namespace rv::graphics
