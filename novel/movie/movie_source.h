// One movie read from memory: the demuxer, the video decoder and, when the
// movie has sound FFmpeg can decode, the audio decoder with a resampler to
// the sound track's format. Used by one thread at a time (the worker).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "novel/movie/ffmpeg.h"
#include "novel/movie/memory_input.h"

namespace rv::movie {

class SoundTrack;

enum class MovieError {
    kNone,
    kUnreadable,  // not a movie FFmpeg can read or decode
    kNoVideo,     // no video stream with a decoder
    kTooLarge,    // a picture dimension is 0 or above the limit
    kNoFrame,     // no picture could be decoded
    kTimedOut,    // the load took too long
};

class MovieSource {
public:
    // `interrupted` is asked from inside FFmpeg's longer steps; true makes
    // them give up.
    MovieSource(std::vector<uint8_t> bytes, std::function<bool()> interrupted);
    ~MovieSource();
    MovieSource(const MovieSource&) = delete;
    MovieSource& operator=(const MovieSource&) = delete;

    // Reads the movie's header and opens its decoders; pictures must be at
    // most `maxSize` pixels wide and high.
    MovieError Open(int32_t maxSize);

    int32_t Width() const;
    int32_t Height() const;
    bool HasSound() const { return audioCodec_ != nullptr; }
    // The time a picture is expected to stay, from the stream's frame rate.
    int64_t FrameStepMs() const { return frameStepMs_; }

    // Decodes up to the next picture: true with it in `frame` and its time
    // in milliseconds from the movie's start (never before the previous
    // one's); false at the end of the movie or when it is too damaged to go
    // on. Sound decoded on the way goes into `sound` unless it is null.
    bool NextPicture(AVFrame& frame, int64_t& timeMs, SoundTrack* sound);
    // Reads on in the file for sound, keeping the video met on the way for
    // NextPicture (up to a limit); false when nothing more can be read.
    bool ReadAhead(SoundTrack& sound);

private:
    enum class Read { kVideo, kOther, kEnd };
    static int Interrupt(void* self);
    // Reads one packet: video is left in readVideo_, sound goes to `sound`.
    Read ReadPacket(SoundTrack* sound);
    void OpenSound();
    bool FitResampler(const AVFrame& frame);
    void TakeSound(SoundTrack& sound);
    int64_t PictureTime(const AVFrame& frame);

    MemoryInput input_;
    std::function<bool()> interrupted_;
    AVFormatContext* format_ = nullptr;
    int32_t maxSize_ = 0;
    AVStream* video_ = nullptr;
    CodecPtr videoCodec_;
    AVStream* audio_ = nullptr;
    CodecPtr audioCodec_;
    ResamplerPtr resampler_;
    AVChannelLayout resamplerLayout_{};
    int resamplerFormat_ = -1, resamplerRate_ = 0;
    std::vector<int16_t> soundBuffer_;
    int64_t nextSample_ = INT64_MIN;
    FramePtr audioFrame_;
    PacketPtr packet_;
    PacketPtr readVideo_;
    std::deque<PacketPtr> pendingVideo_;  // read ahead, not decoded yet
    int64_t pendingBytes_ = 0;
    bool readEnded_ = false, readFailed_ = false;
    int64_t originUs_ = 0;  // the time of the movie's start in the streams
    int64_t frameStepMs_ = 40;
    int64_t lastMs_ = -1;
    bool draining_ = false;
};

}  // namespace rv::movie
