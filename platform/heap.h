// The process-wide heap shared by every library: a buffer allocated in one
// library can be kept, grown and freed in another. Each block carries its
// requested size in a small header, so HeapSize is exact.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace rv::platform {

namespace heap_detail {
constexpr std::size_t kHeader = 16;  // keeps the payload 16-byte aligned
inline std::size_t& SizeOf(void* block) { return *static_cast<std::size_t*>(block); }
inline void* Payload(void* block) { return static_cast<char*>(block) + kHeader; }
inline void* Block(void* payload) { return static_cast<char*>(payload) - kHeader; }
}  // namespace heap_detail

// A new buffer of `size` bytes, zero-filled when `zero`; null on failure.
inline void* HeapAlloc(std::size_t size, bool zero = true) {
    if (size > SIZE_MAX - heap_detail::kHeader) return nullptr;
    void* block = zero ? std::calloc(1, size + heap_detail::kHeader) : std::malloc(size + heap_detail::kHeader);
    if (!block) return nullptr;
    heap_detail::SizeOf(block) = size;
    return heap_detail::Payload(block);
}

// The requested size of a buffer from HeapAlloc or HeapReAlloc.
inline std::size_t HeapSize(const void* buffer) {
    return buffer ? heap_detail::SizeOf(heap_detail::Block(const_cast<void*>(buffer))) : 0;
}

// Grows or shrinks a buffer; new bytes are zero-filled when `zero`. Null on
// failure, in which case the old buffer stays valid.
inline void* HeapReAlloc(void* buffer, std::size_t size, bool zero = true) {
    if (!buffer) return HeapAlloc(size, zero);
    if (size > SIZE_MAX - heap_detail::kHeader) return nullptr;
    std::size_t old = HeapSize(buffer);
    void* block = std::realloc(heap_detail::Block(buffer), size + heap_detail::kHeader);
    if (!block) return nullptr;
    heap_detail::SizeOf(block) = size;
    void* payload = heap_detail::Payload(block);
    if (zero && size > old) std::memset(static_cast<char*>(payload) + old, 0, size - old);
    return payload;
}

inline void HeapFree(void* buffer) {
    if (buffer) std::free(heap_detail::Block(buffer));
}

}  // namespace rv::platform
