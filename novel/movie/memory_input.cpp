/*
 * Serves FFmpeg's reads and seeks from a byte vector. Both callbacks reach the object through the
 * opaque pointer and share position_, which stays between 0 and the size, so the subtraction in
 * Read cannot wrap.
 */
#include "novel/movie/memory_input.h"

#include <algorithm>
#include <cstring>

namespace rv::movie {

namespace {
constexpr int kBufferSize = 32 * 1024;
}

MemoryInput::MemoryInput(std::vector<uint8_t> bytes, std::function<bool()> interrupted)
    : bytes_(std::move(bytes)), interrupted_(std::move(interrupted)) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return;
    context_ = avio_alloc_context(buffer, kBufferSize, 0, this, &MemoryInput::Read, nullptr, &MemoryInput::Seek);
    // The context owns the buffer only once it exists; until then it must be freed here.
    if (!context_) av_free(buffer);
}

MemoryInput::~MemoryInput() {
    if (!context_) return;
    // FFmpeg may have replaced the buffer; free the one it holds now.
    av_freep(&context_->buffer);
    avio_context_free(&context_);
}

int MemoryInput::Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<MemoryInput*>(opaque);
    if (self->interrupted_()) return AVERROR_EXIT;
    std::size_t left = self->bytes_.size() - self->position_;
    if (left == 0 || size <= 0) return AVERROR_EOF;
    // With 10 bytes left, a request for 32768 gives 10 and the next call reports the end.
    std::size_t count = std::min(left, std::size_t(size));
    std::memcpy(buffer, self->bytes_.data() + self->position_, count);
    self->position_ += count;
    return int(count);
}

int64_t MemoryInput::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<MemoryInput*>(opaque);
    const auto size = int64_t(self->bytes_.size());
    int64_t base;
    // AVSEEK_FORCE is a flag that may be added to the mode, so it is masked off first.
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = int64_t(self->position_); break;
        case SEEK_END: base = size; break;
        default: return AVERROR(EINVAL);
    }
    // Checked before adding, so the sum cannot overflow. With size 100 and position 40, offsets
    // -40 to 60 pass.
    if (offset > size - base || offset < -base) return AVERROR(EINVAL);
    self->position_ = std::size_t(base + offset);
    return int64_t(self->position_);
}

}  // namespace rv::movie
