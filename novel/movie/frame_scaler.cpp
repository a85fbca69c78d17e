#include "novel/movie/frame_scaler.h"

#include <algorithm>
#include <cstring>

namespace rv::movie {

PixelRect FitRect(int32_t width, int32_t height, AVRational sampleAspect, int32_t areaWidth, int32_t areaHeight) {
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
    if (sampleAspect.num <= 0 || sampleAspect.den <= 0) sampleAspect = {1, 1};
    // The picture's shown width over its height, compared with the area's.
    const int64_t shownWidth = int64_t(width) * sampleAspect.num, shownHeight = int64_t(height) * sampleAspect.den;
    PixelRect rect{0, 0, areaWidth, areaHeight};
    if (shownWidth * areaHeight > int64_t(areaWidth) * shownHeight)
        rect.height = int32_t(std::max<int64_t>(1, (int64_t(areaWidth) * shownHeight + shownWidth / 2) / shownWidth));
    else
        rect.width = int32_t(std::max<int64_t>(1, (int64_t(areaHeight) * shownWidth + shownHeight / 2) / shownHeight));
    rect.x = (areaWidth - rect.width) / 2;
    rect.y = (areaHeight - rect.height) / 2;
    return rect;
}

FrameScaler::~FrameScaler() { sws_freeContext(context_); }

bool FrameScaler::Scale(const AVFrame& frame, PixelBuffer& out) {
    PixelRect rect = FitRect(frame.width, frame.height, frame.sample_aspect_ratio, out.width, out.height);
    if (rect.width == 0) return false;
    const auto format = AVPixelFormat(frame.format);
    // Growing, the fast two-tap filter is within a few levels of the exact
    // one at two thirds of its cost; shrinking needs the wider filter.
    const bool grows = rect.width >= frame.width && rect.height >= frame.height;
    const Shape shape{frame.width, frame.height, format,
                      rect.width,  rect.height,  grows ? SWS_FAST_BILINEAR : SWS_BILINEAR};
    context_ = sws_getCachedContext(context_, shape.width, shape.height, format, shape.toWidth, shape.toHeight,
                                    AV_PIX_FMT_RGB32, shape.flags, nullptr, nullptr, nullptr);
    if (!context_) return false;
    // Limited or full range and the colour matrix as the frame says (set
    // again only when they or the conversion change: it rebuilds tables).
    const bool fullRange = frame.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                           format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
    const int colourSpace = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame.colorspace);
    const int colours = colourSpace * 2 + fullRange;
    if (!(shape == shape_) || colours != colours_) {
        sws_setColorspaceDetails(context_, sws_getCoefficients(colourSpace), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        shape_ = shape;
        colours_ = colours;
    }

    const std::size_t pitch = std::size_t(out.width) * sizeof(uint32_t);
    if (!(out.painted == rect)) {
        std::memset(out.pixels.get(), 0, pitch * std::size_t(out.height));
        out.painted = rect;
    }
    uint8_t* target[4] = {reinterpret_cast<uint8_t*>(out.pixels.get() + std::size_t(rect.y) * out.width + rect.x)};
    const int targetPitch[4] = {int(pitch)};
    return sws_scale(context_, frame.data, frame.linesize, 0, frame.height, target, targetPitch) == rect.height;
}

}  // namespace rv::movie
