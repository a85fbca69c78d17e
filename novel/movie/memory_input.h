// A movie's bytes as FFmpeg's input: a read-only, seekable I/O context over a
// buffer in memory, so no temporary file is ever written. The bytes belong to
// the input and must stay until the demuxer is closed. Reads fail once
// `interrupted` says so, which ends whatever FFmpeg is reading for.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "novel/movie/ffmpeg.h"

namespace rv::movie {

class MemoryInput {
public:
    MemoryInput(std::vector<uint8_t> bytes, std::function<bool()> interrupted);
    ~MemoryInput();
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    // The context to set as AVFormatContext::pb (null when it could not be
    // allocated); it stays owned by this input.
    AVIOContext* Context() const { return context_; }

private:
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    std::vector<uint8_t> bytes_;
    std::function<bool()> interrupted_;
    std::size_t position_ = 0;
    AVIOContext* context_ = nullptr;
};

}  // namespace rv::movie
