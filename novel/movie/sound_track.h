// The decoded sound of a movie, waiting to be played: 16-bit stereo at 48 kHz
// in pieces placed on the movie's time line, in sample frames from its start.
// The worker adds pieces as it decodes; the audio device's thread takes them
// at the movie's time, which the main thread sets as the movie plays. The
// device plays on from where it is while it stays close to that time and
// jumps to it otherwise, so the sound follows the movie's clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace rv::movie {

class SoundTrack {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    // How far the playing position may stray from the movie's time.
    static constexpr int64_t kTolerance = kRate / 10;
    // Sound further ahead of the playing position than this is not kept.
    static constexpr int64_t kMaxAhead = kRate * 10;

    // Adds `frames` sample frames (interleaved) placed at `position`. What
    // lies before the playing position or before sound already there, or
    // too far ahead, is not kept.
    void Add(int64_t position, const int16_t* samples, int frames);

    // Whether the sound there is reaches `ahead` sample frames past the
    // movie's time.
    bool Reaches(int64_t ahead);

    // The movie's time, in sample frames (main thread).
    void SetTime(int64_t position) { time_.store(position, std::memory_order_relaxed); }

    // Fills `frames` sample frames for playing now (silence where there is
    // no sound) and moves the playing position on.
    void Take(int16_t* out, int frames);

private:
    struct Piece {
        int64_t position;
        std::vector<int16_t> samples;
        int64_t End() const { return position + int64_t(samples.size() / kChannels); }
    };
    void DropBefore(int64_t position);

    std::mutex mutex_;
    std::deque<Piece> pieces_;
    int64_t playing_ = 0;
    std::atomic<int64_t> time_{0};
};

}  // namespace rv::movie
