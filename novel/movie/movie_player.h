// Plays one movie from bytes in memory. A worker thread opens it, decodes its
// pictures a few ahead of the movie's time and scales each into 32-bit pixels
// (0xAARRGGBB) of the size given, fitted with its shape kept on a transparent
// background; the main thread only picks the picture of the movie's time and
// copies it. The movie's time follows the platform clock while it plays (the
// virtual clock in tests); the last picture stays once the movie is over.
// The sound track, when there is one, plays through an SDL audio device at the
// movie's time. The operations are for one thread at a time (the one that
// plays the movie); destroying the player ends the worker first, also while
// it is still loading.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "novel/movie/movie_source.h"
#include "novel/movie/sound_track.h"

namespace rv::movie {

class AudioDevice;
struct PixelBuffer;

struct MovieSettings {
    int32_t width = 1, height = 1;    // the size of the pixels pictures are given in
    int32_t maxSize = 4096;           // the largest picture width or height a movie may have
    uint32_t loadTimeoutMs = 5000;    // a movie not open by then is a failed load
    bool sound = true;                // play the sound track when an audio device opens
};

enum class LoadState { kLoading, kReady, kFailed };

class MoviePlayer {
public:
    // Starts loading at once, on the worker.
    MoviePlayer(std::vector<uint8_t> bytes, const MovieSettings& settings);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Ready: the movie is open and its first picture is there. Failed: it
    // cannot be played (Error says why).
    LoadState State();
    // Waits until the load has ended; never longer than the load timeout.
    LoadState WaitLoaded();
    MovieError Error();

    // The movie's picture size and whether its sound track will play (both
    // known once ready).
    int32_t MovieWidth() const { return movieWidth_; }
    int32_t MovieHeight() const { return movieHeight_; }
    bool HasSound() const { return hasSound_; }

    // Starts or resumes the movie's time (nothing unless ready); Stop holds
    // it where it is.
    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Milliseconds of the movie played.
    int64_t TimeMs() const;

    // Moves to the picture of the movie's time (the last one whose time has
    // come; the first one before that) and returns its number, counted from
    // 1; 0 while there is none. The number changes only when the picture
    // does. On the virtual clock it waits until the worker has decoded that
    // picture, so tests see the same pictures every time.
    uint64_t Advance();
    // Copies the picture Advance chose into `pixels` (`width` x `height`,
    // rows `pitch` bytes apart), as far as both sizes reach; false when
    // there is no picture.
    bool CopyPicture(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) const;
    // The movie has ended: its last picture is shown and its time is over.
    bool IsFinished();

private:
    struct Picture;
    using Clock = std::chrono::steady_clock;

    void Run(std::vector<uint8_t> bytes);
    bool Interrupted() const;
    bool Decode(MovieSource& source);
    std::unique_ptr<Picture> TakeFreePicture();
    void GiveOut(std::unique_ptr<Picture> picture, bool last, const MovieSource& source);
    void FailLoad(MovieError error);
    void CheckLoadDeadline();
    void PublishTime();

    const MovieSettings settings_;
    const Clock::time_point loadDeadline_;
    const bool waitForPictures_;

    std::mutex mutex_;
    std::condition_variable changed_;
    LoadState state_ = LoadState::kLoading;           // guarded
    MovieError error_ = MovieError::kNone;            // guarded
    std::deque<std::unique_ptr<Picture>> ahead_;      // guarded: decoded, in time order
    std::vector<std::unique_ptr<Picture>> spare_;     // guarded: buffers to reuse
    int pictureCount_ = 0;                            // guarded: buffers made
    bool ended_ = false;                              // guarded: the worker has given out the last picture
    std::atomic<bool> abort_{false};
    std::atomic<bool> loading_{true};
    std::atomic<int64_t> wantedMs_{0};                // the movie's time, for skipping late pictures
    std::atomic<bool> soundWanted_;

    std::atomic<int32_t> movieWidth_{0}, movieHeight_{0};  // set before the state becomes ready
    std::atomic<bool> hasSound_{false};
    std::atomic<int64_t> frameStepMs_{40};

    SoundTrack sound_;  // filled by the worker, taken by the audio device

    // Main thread only.
    std::unique_ptr<Picture> current_;
    bool playing_ = false;
    bool audioTried_ = false;
    int64_t baseMs_ = 0;      // the movie's time when it last started or stopped
    uint32_t startedAt_ = 0;  // the clock then
    std::unique_ptr<AudioDevice> audio_;  // after sound_, so closed before it goes

    std::thread worker_;  // last: starts when everything above is there
};

}  // namespace rv::movie
