// FFmpeg's headers for the movie player, and owners that free its objects.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "novel/movie/ffmpeg_setup.h"

namespace rv::movie {

// FFmpeg's free functions take the pointer's address to null it. Here that clears just the local
// parameter; unique_ptr resets its own copy and skips the deleter for null.
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    // Also drops the packet's reference to its data.
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecFree {
    // Closes the codec too, so no separate close is needed first.
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;

}  // namespace rv::movie
