/*
 * Turns the bytes of a movie into timed pictures and, where a sound decoder opens, into pieces for
 * a SoundTrack. Open has to succeed first: it hands FFmpeg the memory input, probes the streams
 * and opens the decoders. NextPicture then asks the video decoder for a picture and feeds it
 * packets until one comes out, taking those queued by ReadAhead before reading new ones. Both read
 * through ReadPacket, which leaves video to its caller and passes sound on to TakeSound. Picture
 * and sound times are counted from the same originUs_, which keeps the two in step.
 */
#include "novel/movie/movie_source.h"

#include <algorithm>
#include <mutex>

#include "novel/movie/sound_track.h"
#include "platform/pin_library.h"

namespace rv::movie {

namespace {

// Consecutive damaged packets or pictures after which a movie ends.
constexpr int kMaxFailures = 64;
// Sound positions are kept within about a year of sample frames.
constexpr int64_t kFarSamples = int64_t(1) << 40;
// Video read ahead of the pictures, to reach sound stored later in the file.
constexpr int64_t kMaxPendingBytes = 32 << 20;

int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    // A movie from the game data never makes FFmpeg open other files or
    // addresses (playlists, references to outside media).
    return AVERROR(EPERM);
}

// PASS_MINMAX lets INT64_MIN and INT64_MAX through unscaled; other stamps round to the nearest
// microsecond, so 3003 ticks of 1/90000 s give 33367.
int64_t ToMicroseconds(int64_t timestamp, AVRational timeBase) {
    return av_rescale_q_rnd(timestamp, timeBase, AV_TIME_BASE_Q,
                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// a − b, held inside the int64 range (damaged files carry any time stamp).
int64_t SaturatingDifference(int64_t a, int64_t b) {
    int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Taking away a negative b can only overflow upwards and a positive b only downwards, so the
    // sign of b picks the end.
    return b < 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace

void PrepareFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        // One function from each FFmpeg library used here: avcodec, avformat, swscale, swresample
        // and avutil.
        for (const void* symbol : {reinterpret_cast<const void*>(&avcodec_send_packet),
                                   reinterpret_cast<const void*>(&avformat_open_input),
                                   reinterpret_cast<const void*>(&sws_scale), reinterpret_cast<const void*>(&swr_convert),
                                   reinterpret_cast<const void*>(&av_frame_alloc)})
            platform::PinLibraryOf(symbol);
    });
}

// input_ is declared before interrupted_ and so is built first: it has to get a copy, as the move
// afterwards empties the parameter.
MovieSource::MovieSource(std::vector<uint8_t> bytes, std::function<bool()> interrupted)
    : input_(std::move(bytes), interrupted), interrupted_(std::move(interrupted)) {}

MovieSource::~MovieSource() {
    // Closing also frees the streams video_ and audio_ point to. It happens before the members are
    // destroyed, so input_ is still there while the demuxer shuts down.
    avformat_close_input(&format_);
    av_channel_layout_uninit(&resamplerLayout_);
}

int MovieSource::Interrupt(void* self) { return static_cast<MovieSource*>(self)->interrupted_() ? 1 : 0; }

MovieError MovieSource::Open(int32_t maxSize) {
    PrepareFfmpeg();
    maxSize_ = maxSize;
    packet_.reset(av_packet_alloc());
    audioFrame_.reset(av_frame_alloc());
    format_ = avformat_alloc_context();
    if (!input_.Context() || !packet_ || !audioFrame_ || !format_) return MovieError::kUnreadable;
    format_->pb = input_.Context();
    // With this flag FFmpeg treats pb as the caller's and leaves it alone on closing; input_ keeps
    // owning it.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->interrupt_callback = {&MovieSource::Interrupt, this};
    format_->io_open = &RefuseNestedOpen;
    // On failure FFmpeg frees the context and sets format_ to null, so the destructor finds
    // nothing to close.
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) return MovieError::kUnreadable;

    // Probing decodes a few pictures: hold them to the size limit too.
    const int64_t maxPixels = int64_t(maxSize) * maxSize;
    // FFmpeg takes an array with one dictionary for each stream known at this point.
    std::vector<AVDictionary*> options(format_->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : options) {
        av_dict_set_int(&streamOptions, "max_pixels", maxPixels, 0);
        av_dict_set(&streamOptions, "threads", "1", 0);
    }
    int probed = avformat_find_stream_info(format_, options.empty() ? nullptr : options.data());
    // Freed before the result is looked at, so that a failed probe does not leak them.
    for (AVDictionary*& streamOptions : options) av_dict_free(&streamOptions);
    if (probed < 0) return MovieError::kUnreadable;

    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0) return MovieError::kNoVideo;
    video_ = format_->streams[index];
    const AVCodecParameters& parameters = *video_->codecpar;
    if (parameters.width <= 0 || parameters.height <= 0 || parameters.width > maxSize || parameters.height > maxSize)
        return MovieError::kTooLarge;
    videoCodec_.reset(avcodec_alloc_context3(decoder));
    if (!videoCodec_ || avcodec_parameters_to_context(videoCodec_.get(), &parameters) < 0)
        return MovieError::kUnreadable;
    videoCodec_->pkt_timebase = video_->time_base;
    // This limits the area, not the edges: with maxSize 4096, a picture of 8192 by 1024 stays
    // under the 16777216 pixels and is turned away only by the size check in NextPicture.
    videoCodec_->max_pixels = maxPixels;
    // Small movies decode on the worker alone; large ones on FFmpeg's threads.
    videoCodec_->thread_count = int64_t(parameters.width) * parameters.height > 1280 * 720 ? 0 : 1;
    if (avcodec_open2(videoCodec_.get(), decoder, nullptr) < 0) return MovieError::kUnreadable;

    // The first choice is the video's own start, which puts its first picture near time 0. The
    // container's start time is already in microseconds and needs no conversion.
    if (video_->start_time != AV_NOPTS_VALUE)
        originUs_ = ToMicroseconds(video_->start_time, video_->time_base);
    else if (format_->start_time != AV_NOPTS_VALUE)
        originUs_ = format_->start_time;
    AVRational rate = av_guess_frame_rate(format_, video_, nullptr);
    // For 30000/1001 pictures a second this gives 1001000 / 30000, rounded to 33 ms. Without a
    // usable rate the default step stays.
    if (rate.num > 0 && rate.den > 0) frameStepMs_ = std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000);

    // Has to come after video_ is set, whose index it uses, and before the loop below, which would
    // otherwise discard the sound stream too.
    OpenSound();
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (format_->streams[i] != video_ && format_->streams[i] != audio_)
            format_->streams[i]->discard = AVDISCARD_ALL;
    return MovieError::kNone;
}

// Any failure here leaves the movie silent rather than failing Open. audio_ and audioCodec_ are
// set together at the very end, so a test of one holds for the other.
void MovieSource::OpenSound() {
    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, video_->index, &decoder, 0);
    if (index < 0) return;
    CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), format_->streams[index]->codecpar) < 0) return;
    codec->pkt_timebase = format_->streams[index]->time_base;
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return;
    audio_ = format_->streams[index];
    audioCodec_ = std::move(codec);
}

int32_t MovieSource::Width() const { return video_ ? video_->codecpar->width : 0; }
int32_t MovieSource::Height() const { return video_ ? video_->codecpar->height : 0; }

bool MovieSource::NextPicture(AVFrame& frame, int64_t& timeMs, SoundTrack* sound) {
    if (!videoCodec_) return false;
    // The count starts anew with each call, so a damaged movie goes on as long as a picture comes
    // out before the limit is reached.
    for (int failures = 0; failures < kMaxFailures && !interrupted_();) {
        int received = avcodec_receive_frame(videoCodec_.get(), &frame);
        if (received == 0) {
            // The size checked in Open came from the header; the pictures themselves can differ
            // from it or change midway.
            if (frame.width > 0 && frame.height > 0 && frame.width <= maxSize_ && frame.height <= maxSize_) {
                timeMs = PictureTime(frame);
                return true;
            }
            av_frame_unref(&frame);
            ++failures;
            continue;
        }
        if (received == AVERROR_EOF) return false;
        if (received != AVERROR(EAGAIN)) {  // a damaged picture
            ++failures;
            continue;
        }
        // The decoder wants input, but the end was already signalled to it and there is none left
        // to give.
        if (draining_) return false;

        PacketPtr packet;
        // Queued packets lie earlier in the file than anything still to be read, and the decoder
        // needs them in file order.
        if (!pendingVideo_.empty()) {
            packet = std::move(pendingVideo_.front());
            pendingVideo_.pop_front();
            pendingBytes_ -= packet->size;
        } else if (ReadPacket(sound) == Read::kVideo) {
            packet = std::move(readVideo_);
        } else if (!readEnded_) {
            // Sound packets also end up here and are not counted; only a read that has to be tried
            // again is.
            if (readFailed_) ++failures;
            continue;
        }
        if (!packet) {
            // The end, or damage the demuxer cannot get past: give out what
            // the decoders still hold.
            draining_ = true;
            // A null packet tells the decoder that no more input comes; the loop, and later calls,
            // then collect the pictures it held back until it reports the end.
            avcodec_send_packet(videoCodec_.get(), nullptr);
            if (audioCodec_ && sound) {
                avcodec_send_packet(audioCodec_.get(), nullptr);
                TakeSound(*sound);
            }
            continue;
        }
        // The decoder has just asked for input, so it is not full, and a refusal counts as damage.
        if (avcodec_send_packet(videoCodec_.get(), packet.get()) < 0) ++failures;
    }
    return false;
}

// Reads at most one packet a call, so the caller repeats it until it has enough sound. The byte
// limit is tested before reading and can be passed by one packet.
bool MovieSource::ReadAhead(SoundTrack& sound) {
    if (!audioCodec_ || readEnded_ || pendingBytes_ >= kMaxPendingBytes || interrupted_()) return false;
    if (ReadPacket(&sound) == Read::kVideo) {
        pendingBytes_ += readVideo_->size;
        pendingVideo_.push_back(std::move(readVideo_));
    }
    return !readEnded_;
}

MovieSource::Read MovieSource::ReadPacket(SoundTrack* sound) {
    readFailed_ = false;
    if (readEnded_) return Read::kEnd;
    int read = av_read_frame(format_, packet_.get());
    // Not the end: readFailed_ lets NextPicture count it, and the next call tries again.
    if (read == AVERROR(EAGAIN)) {
        readFailed_ = true;
        return Read::kOther;
    }
    // Any other error, an interruption included, ends reading for good.
    if (read < 0) {
        readEnded_ = true;
        return Read::kEnd;
    }
    Read kind = Read::kOther;
    if (packet_->stream_index == video_->index) {
        // The clone holds its own reference to the data, which survives the unref of the reused
        // packet_ below.
        readVideo_.reset(av_packet_clone(packet_.get()));
        if (readVideo_) kind = Read::kVideo;
    } else if (audio_ && packet_->stream_index == audio_->index && sound) {
        // TakeSound empties the decoder after each packet, which makes room for the next one. A
        // packet it refuses is skipped.
        if (avcodec_send_packet(audioCodec_.get(), packet_.get()) == 0) TakeSound(*sound);
    }
    av_packet_unref(packet_.get());
    return kind;
}

// Uses the picture's time stamp, or the last time plus one step when it has none, and holds the
// result at or above the last time. After 80 ms with a step of 40, a picture without a stamp gets
// 120; a stamp of 100 ms after that also gives 120.
int64_t MovieSource::PictureTime(const AVFrame& frame) {
    int64_t stamp = frame.best_effort_timestamp;
    int64_t ms = lastMs_ < 0 ? 0 : lastMs_ + frameStepMs_;
    if (stamp != AV_NOPTS_VALUE) ms = SaturatingDifference(ToMicroseconds(stamp, video_->time_base), originUs_) / 1000;
    lastMs_ = std::max<int64_t>(ms, std::max<int64_t>(lastMs_, 0));
    return lastMs_;
}

bool MovieSource::FitResampler(const AVFrame& frame) {
    // A failed setup leaves resampler_ null, so the next frame tries again even if its format is
    // the same.
    if (resampler_ && frame.format == resamplerFormat_ && frame.sample_rate == resamplerRate_ &&
        av_channel_layout_compare(&frame.ch_layout, &resamplerLayout_) == 0)
        return true;
    resampler_.reset();
    av_channel_layout_uninit(&resamplerLayout_);
    resamplerFormat_ = frame.format;
    resamplerRate_ = frame.sample_rate;
    if (av_channel_layout_copy(&resamplerLayout_, &frame.ch_layout) < 0) return false;
    AVChannelLayout in{};
    // An unspecified order gives only a channel count, so the usual layout for that count is used.
    // resamplerLayout_ keeps the frame's own layout, as later frames are compared with it.
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, frame.ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &frame.ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, SoundTrack::kRate, &in,
                            AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr) == 0 &&
        swr_init(resampler) == 0)
        resampler_.reset(resampler);
    else
        swr_free(&resampler);
    av_channel_layout_uninit(&in);
    return resampler_ != nullptr;
}

void MovieSource::TakeSound(SoundTrack& sound) {
    AVFrame& frame = *audioFrame_;
    while (avcodec_receive_frame(audioCodec_.get(), &frame) == 0) {
        // An upper bound that includes samples the resampler still holds; swr_convert returns the
        // real count.
        int capacity = FitResampler(frame) ? swr_get_out_samples(resampler_.get(), frame.nb_samples) : 0;
        // Skipping needs no unref: avcodec_receive_frame clears the frame before filling it again.
        if (capacity <= 0) continue;
        soundBuffer_.resize(std::size_t(capacity) * SoundTrack::kChannels);
        auto* out = reinterpret_cast<uint8_t*>(soundBuffer_.data());
        int converted = swr_convert(resampler_.get(), &out, capacity,
                                    const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
        if (converted <= 0) continue;
        // Sound goes on from where the last piece ended unless its time stamp
        // says it lies elsewhere.
        if (frame.best_effort_timestamp != AV_NOPTS_VALUE) {
            int64_t us =
                SaturatingDifference(ToMicroseconds(frame.best_effort_timestamp, audio_->time_base), originUs_);
            // A stamp 100000 µs after the origin becomes sample 4800. The clamp keeps the sums
            // below far from overflow.
            int64_t at =
                std::clamp<int64_t>(av_rescale(us, SoundTrack::kRate, AV_TIME_BASE), -kFarSamples, kFarSamples);
            // INT64_MIN means no position yet and has to be tested first, as taking the tolerance
            // from it would overflow. With nextSample_ at 48000, a stamp at 50000 is ignored and
            // one at 60000 moves the position.
            if (nextSample_ == INT64_MIN || at < nextSample_ - SoundTrack::kTolerance ||
                at > nextSample_ + SoundTrack::kTolerance)
                nextSample_ = at;
        }
        if (nextSample_ == INT64_MIN) nextSample_ = 0;
        sound.Add(nextSample_, soundBuffer_.data(), converted);
        nextSample_ = std::min(nextSample_ + converted, kFarSamples);
    }
}

}  // namespace rv::movie
