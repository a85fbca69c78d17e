// Vertex and index buffers: caller-owned memory the device draws from.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/graphics_device.h"

namespace rv::graphics {

// One Lock at a time; the bytes start zeroed.
class ByteBuffer {
public:
    explicit ByteBuffer(uint32_t size) : bytes_(size, 0) {}
    uint32_t Size() const { return uint32_t(bytes_.size()); }
    void* Lock(uint32_t offset, uint32_t size);
    void Unlock() { locked_ = false; }
    const uint8_t* Data() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
};

class DeviceVertexBuffer final : public VertexBuffer {
public:
    DeviceVertexBuffer(uint32_t size, uint32_t format) : bytes(size), format(format) {}
    uint32_t GetSize() override { return bytes.Size(); }
    void* Lock(uint32_t offset, uint32_t size) override { return bytes.Lock(offset, size); }
    void Unlock() override { bytes.Unlock(); }
    void Release() override { delete this; }

    ByteBuffer bytes;
    uint32_t format;
};

class DeviceIndexBuffer final : public IndexBuffer {
public:
    DeviceIndexBuffer(uint32_t size, IndexFormat format) : bytes(size), format(format) {}
    uint32_t GetSize() override { return bytes.Size(); }
    void* Lock(uint32_t offset, uint32_t size) override { return bytes.Lock(offset, size); }
    void Unlock() override { bytes.Unlock(); }
    void Release() override { delete this; }
    // Index i (16 or 32 bits); false past the end.
    bool IndexAt(uint64_t i, uint32_t* out) const;

    ByteBuffer bytes;
    IndexFormat format;
};

}  // namespace rv::graphics
