/*
 * Encodes generated pictures and sound with FFmpeg and muxes them into a byte vector, with no file
 * involved. Make sets up the muxer and the encoders, writes the header, feeds pictures and sound
 * in step, drains both encoders and writes the trailer; the streams have to exist before the
 * header, and every packet has to be written before the trailer. EncodePicture and EncodeSound
 * fill the same shared frame and hand it to Send, which passes the resulting packets to the muxer.
 * When the recipe asks for late sound, Send queues the sound packets instead, and WriteLateSound
 * releases them as the pictures advance.
 */
#include "tools/movie_maker/movie_maker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace rv::movie_maker {

namespace {

// A seekable output into memory (MP4 writes its index at the start last).
struct MemoryOutput {
    std::vector<uint8_t> bytes;
    std::size_t position = 0;

    // Overwrites from the current position and grows the vector only for the part past its end:
    // with 100 bytes stored and the position at 90, a write of 20 replaces 10 bytes and extends
    // the vector to 110. If a seek went past the end, the gap is filled with zeros by resize.
    static int Write(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        if (self->position + std::size_t(size) > self->bytes.size()) self->bytes.resize(self->position + size);
        std::memcpy(self->bytes.data() + self->position, data, std::size_t(size));
        self->position += std::size_t(size);
        return size;
    }
    // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked off first.
    // AVSEEK_SIZE only asks for the length and leaves the position alone.
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return int64_t(self->bytes.size());
            case SEEK_SET: self->position = std::size_t(offset); break;
            // A negative offset works through unsigned wrap-around: adding the converted -4 moves
            // the position back by 4.
            case SEEK_CUR: self->position += std::size_t(offset); break;
            case SEEK_END: self->position = self->bytes.size() + std::size_t(offset); break;
            default: return -1;
        }
        return int64_t(self->position);
    }
};

// Owns its codec context; the stream belongs to the format context and is released with it.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&codec); }
};

class Maker {
public:
    explicit Maker(const MovieRecipe& recipe) : recipe_(recipe) {}
    ~Maker() {
        // The custom I/O context is not freed by avformat_free_context, so it goes first, while
        // format_ can still be read. The buffer is taken from pb because FFmpeg may have replaced
        // the one Make allocated.
        if (format_ && format_->pb) {
            av_freep(&format_->pb->buffer);
            avio_context_free(&format_->pb);
        }
        avformat_free_context(format_);
        sws_freeContext(scaler_);
        swr_free(&resampler_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        // Packets remain here only when Make gave up before its last WriteLateSound.
        for (AVPacket*& packet : lateSound_) av_packet_free(&packet);
    }

    // Stops at the first failure and leaves the cleanup to the destructor; `out` is assigned only
    // after the whole movie has been written.
    bool Make(std::vector<uint8_t>& out) {
        if (avformat_alloc_output_context2(&format_, nullptr, recipe_.format.c_str(), nullptr) < 0) return false;
        auto* buffer = static_cast<unsigned char*>(av_malloc(4096));
        format_->pb = avio_alloc_context(buffer, 4096, 1, &output_, nullptr, &MemoryOutput::Write, &MemoryOutput::Seek);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!recipe_.video.empty() && !OpenVideo()) return false;
        if (!recipe_.audio.empty() && !OpenAudio()) return false;
        if (avformat_write_header(format_, nullptr) < 0) return false;

        int audioFrames = 0;
        // The sound lasts as long as the pictures: 30 frames at 10 fps and 44100 Hz give 132300
        // samples. It is sent in whole frames, so with 1024 samples each, 130 frames (133120
        // samples) are encoded.
        const int64_t samplesTotal = int64_t(recipe_.frames) * recipe_.sampleRate / std::max(recipe_.fps, 1);
        // Times are compared by cross-multiplying, which avoids rounding. At 10 fps, 44100 Hz and
        // 1024 samples per frame, picture 0 is preceded by sound frame 0, and picture 1 by frames
        // 1 to 4, since 4 * 1024 * 10 = 40960 is within 44100 and 51200 is not.
        for (int index = 0;; ++index) {
            // Without a video stream this is false at once, so the first pass encodes all the
            // sound and the loop ends.
            bool videoLeft = video_.codec && index < recipe_.frames;
            // Sound up to the time of this picture goes first.
            while (audio_.codec && int64_t(audioFrames) * audioFrameSize_ < samplesTotal &&
                   (!videoLeft || int64_t(audioFrames) * audioFrameSize_ * recipe_.fps <=
                                      int64_t(index) * recipe_.sampleRate)) {
                if (!EncodeSound(audioFrames++)) return false;
            }
            if (!videoLeft) break;
            if (!EncodePicture(index)) return false;
        }
        // A null frame makes an encoder give out the packets it still holds. Both are drained
        // before the final WriteLateSound, so that call finds the complete queue.
        if (video_.codec && !Send(video_, nullptr)) return false;
        if (audio_.codec && !Send(audio_, nullptr)) return false;
        if (!WriteLateSound(INT64_MAX)) return false;
        if (av_write_trailer(format_) < 0) return false;
        // Bytes still in the I/O buffer have to reach output_ before its vector is moved out.
        avio_flush(format_->pb);
        out = std::move(output_.bytes);
        return true;
    }

private:
    bool OpenVideo() {
        const AVCodec* encoder = avcodec_find_encoder_by_name(recipe_.video.c_str());
        if (!encoder) return false;
        video_.codec = avcodec_alloc_context3(encoder);
        video_.codec->width = recipe_.width;
        video_.codec->height = recipe_.height;
        video_.codec->time_base = {1, recipe_.fps};
        video_.codec->framerate = {recipe_.fps, 1};
        video_.codec->gop_size = 10;
        video_.codec->pix_fmt = recipe_.pixelFormat.empty() ? encoder->pix_fmts[0]
                                                            : av_get_pix_fmt(recipe_.pixelFormat.c_str());
        // Colours close to what was painted.
        video_.codec->flags |= AV_CODEC_FLAG_QSCALE;
        video_.codec->global_quality = FF_QP2LAMBDA * 2;
        video_.codec->bit_rate = 4000000;
        // Muxers with this flag keep the codec headers once for the stream, not in the packets. It
        // has to be set before avcodec_open2, which then puts the headers where
        // avcodec_parameters_from_context copies them from.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        for (const auto& [key, value] : recipe_.videoOptions) av_dict_set(&options, key.c_str(), value.c_str(), 0);
        int opened = avcodec_open2(video_.codec, encoder, &options);
        // avcodec_open2 leaves the options it did not recognise in the dictionary, so it is freed
        // whether opening worked or not. Such leftovers do not count as a failure.
        av_dict_free(&options);
        if (opened < 0) return false;
        video_.stream = avformat_new_stream(format_, nullptr);
        // Only a wish: avformat_write_header may choose another time base, which is why Send
        // rescales each packet.
        video_.stream->time_base = video_.codec->time_base;
        avcodec_parameters_from_context(video_.stream->codecpar, video_.codec);
        // Source and target have the same size, so this only converts the pixel format. RGB32 is
        // FFmpeg's native-endian 0xAARRGGBB, matching the uint32_t pixels.
        scaler_ = sws_getContext(recipe_.width, recipe_.height, AV_PIX_FMT_RGB32, recipe_.width, recipe_.height,
                                 video_.codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
        pixels_.resize(std::size_t(recipe_.width) * recipe_.height);
        return scaler_ != nullptr;
    }

    bool OpenAudio() {
        const AVCodec* encoder = avcodec_find_encoder_by_name(recipe_.audio.c_str());
        if (!encoder) return false;
        audio_.codec = avcodec_alloc_context3(encoder);
        audio_.codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        audio_.codec->sample_rate = recipe_.sampleRate;
        audio_.codec->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        audio_.codec->time_base = {1, recipe_.sampleRate};
        audio_.codec->bit_rate = 128000;
        // Lets encoders that FFmpeg marks as experimental be opened.
        audio_.codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(audio_.codec, encoder, nullptr) < 0) return false;
        // Encoders that accept any number of samples, such as PCM, report a frame size of 0; they
        // are fed 1024 at a time.
        audioFrameSize_ = audio_.codec->frame_size > 0 ? audio_.codec->frame_size : 1024;
        audio_.stream = avformat_new_stream(format_, nullptr);
        audio_.stream->time_base = audio_.codec->time_base;
        avcodec_parameters_from_context(audio_.stream->codecpar, audio_.codec);
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        // Converts mono float samples to the encoder's sample format. The rate is the same on both
        // sides, so each call yields as many samples as it is given.
        if (swr_alloc_set_opts2(&resampler_, &audio_.codec->ch_layout, audio_.codec->sample_fmt,
                                recipe_.sampleRate, &mono, AV_SAMPLE_FMT_FLT, recipe_.sampleRate, 0, nullptr) < 0)
            return false;
        return swr_init(resampler_) == 0;
    }

    bool EncodePicture(int index) {
        // pixels_ keeps the previous picture, so a painter that skips pixels leaves the old ones
        // showing.
        if (recipe_.paint)
            recipe_.paint(index, pixels_.data(), recipe_.width, recipe_.height);
        else
            std::fill(pixels_.begin(), pixels_.end(), SecondColour(index / recipe_.fps));
        // The encoder may still hold a reference to the last picture's buffer, so each picture
        // gets a new one. Format and size have to be set before av_frame_get_buffer, which
        // allocates by them.
        av_frame_unref(frame_);
        frame_->format = video_.codec->pix_fmt;
        frame_->width = recipe_.width;
        frame_->height = recipe_.height;
        if (av_frame_get_buffer(frame_, 0) < 0) return false;
        const uint8_t* source[4] = {reinterpret_cast<const uint8_t*>(pixels_.data())};
        const int pitch[4] = {recipe_.width * 4};
        sws_scale(scaler_, source, pitch, 0, recipe_.height, frame_->data, frame_->linesize);
        frame_->pts = index;
        return Send(video_, frame_);
    }

    bool EncodeSound(int index) {
        std::vector<float> tone(static_cast<std::size_t>(audioFrameSize_));
        // Counting from the start of the movie keeps the sine's phase continuous from one frame to
        // the next.
        const int64_t first = int64_t(index) * audioFrameSize_;
        if (recipe_.sound) {
            recipe_.sound(first, tone.data(), audioFrameSize_);
        } else {
            for (int i = 0; i < audioFrameSize_; ++i) {
                double t = double(first + i) / recipe_.sampleRate;
                tone[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * recipe_.toneHz * t));
            }
        }
        av_frame_unref(frame_);
        frame_->format = audio_.codec->sample_fmt;
        frame_->sample_rate = recipe_.sampleRate;
        frame_->nb_samples = audioFrameSize_;
        av_channel_layout_copy(&frame_->ch_layout, &audio_.codec->ch_layout);
        if (av_frame_get_buffer(frame_, 0) < 0) return false;
        const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(tone.data())};
        if (swr_convert(resampler_, frame_->data, audioFrameSize_, source, audioFrameSize_) < 0) return false;
        // The audio time base is one sample, so the timestamp is the position of the first sample.
        frame_->pts = int64_t(index) * audioFrameSize_;
        return Send(audio_, frame_);
    }

    // Feeds one frame, or null to drain, and handles every packet that is ready. EAGAIN (more
    // input wanted) and EOF (fully drained) are the normal ends of the loop.
    bool Send(Encoder& encoder, AVFrame* frame) {
        if (avcodec_send_frame(encoder.codec, frame) < 0) return false;
        for (;;) {
            int received = avcodec_receive_packet(encoder.codec, packet_);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) return false;
            // From encoder ticks to the muxer's: tick 3 at 1/10 s becomes 300 if the stream uses
            // 1/1000 s.
            av_packet_rescale_ts(packet_, encoder.codec->time_base, encoder.stream->time_base);
            packet_->stream_index = encoder.stream->index;
            // The interleaving writer sorts packets by time itself. The late-sound path uses
            // av_write_frame instead, which keeps the order given here.
            if (recipe_.soundLateSeconds <= 0) {
                if (av_interleaved_write_frame(format_, packet_) < 0) return false;
            } else if (&encoder == &audio_) {
                // packet_ is reused for the next packet, so the queue holds its own clone.
                lateSound_.push_back(av_packet_clone(packet_));
            } else {
                // Sound whose time is this much before the picture's goes first.
                int64_t us = av_rescale_q(packet_->dts, encoder.stream->time_base, AV_TIME_BASE_Q);
                // With 0.5 s of lateness, a picture at 2000000 us first releases the sound up to
                // 1500000 us.
                if (!WriteLateSound(us - int64_t(recipe_.soundLateSeconds * AV_TIME_BASE))) return false;
                if (av_write_frame(format_, packet_) < 0) return false;
            }
            av_packet_unref(packet_);
        }
    }

    // Writes queued sound up to and including `untilUs`. The queue is in encoding order, so the
    // loop can stop at the first later packet.
    bool WriteLateSound(int64_t untilUs) {
        while (!lateSound_.empty() &&
               av_rescale_q(lateSound_.front()->dts, audio_.stream->time_base, AV_TIME_BASE_Q) <= untilUs) {
            AVPacket* packet = lateSound_.front();
            // Taken off the queue before writing, so a failed write cannot lead to the destructor
            // freeing it again.
            lateSound_.erase(lateSound_.begin());
            int written = av_write_frame(format_, packet);
            av_packet_free(&packet);
            if (written < 0) return false;
        }
        return true;
    }

    // A reference, so the recipe has to outlive the Maker.
    const MovieRecipe& recipe_;
    MemoryOutput output_;
    AVFormatContext* format_ = nullptr;
    Encoder video_, audio_;
    int audioFrameSize_ = 1024;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<uint32_t> pixels_;
    std::vector<AVPacket*> lateSound_;
};

}  // namespace

// `second` must not be negative, as it indexes the table through its remainder: 5 % 4 = 1 gives
// green.
uint32_t SecondColour(int second) {
    static const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return colours[second % 4];
}

bool MakeMovie(const MovieRecipe& recipe, std::vector<uint8_t>* bytes) {
    // This level is global to the process and stays quiet after the call.
    av_log_set_level(AV_LOG_QUIET);
    Maker maker(recipe);
    return maker.Make(*bytes);
}

}  // namespace rv::movie_maker
