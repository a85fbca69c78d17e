// Decoded frames into 32-bit pixels (0xAARRGGBB) of a fixed size: the
// picture scaled to fit, keeping its shape, centred, on a transparent
// background. A picture without alpha is opaque; one with alpha keeps it.
#pragma once

#include <cstdint>

#include "novel/movie/ffmpeg.h"

namespace rv::movie {

struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Where a picture of `width` x `height` pixels of shape `sampleAspect` (0/1
// for square pixels) lies in an area of `areaWidth` x `areaHeight`.
PixelRect FitRect(int32_t width, int32_t height, AVRational sampleAspect, int32_t areaWidth, int32_t areaHeight);

// A buffer of one whole picture: width x height pixels, rows packed.
struct PixelBuffer {
    int32_t width = 0, height = 0;
    std::unique_ptr<uint32_t[]> pixels;
    PixelRect painted;  // where the last frame went; the rest is transparent
};

class FrameScaler {
public:
    FrameScaler() = default;
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;

    // Paints `frame` into `out`; false when FFmpeg cannot convert it.
    bool Scale(const AVFrame& frame, PixelBuffer& out);

private:
    // What the context converts, and the colours set on it.
    struct Shape {
        int width = 0, height = 0, format = -1, toWidth = 0, toHeight = 0, flags = 0;
        bool operator==(const Shape&) const = default;
    };
    SwsContext* context_ = nullptr;
    Shape shape_;
    int colours_ = -1;
};

}  // namespace rv::movie
