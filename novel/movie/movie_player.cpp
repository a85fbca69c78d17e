#include "novel/movie/movie_player.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "novel/movie/audio_device.h"
#include "novel/movie/frame_scaler.h"
#include "platform/clock.h"

namespace rv::movie {

namespace {

// Pictures decoded ahead of the one shown.
constexpr int kAhead = 3;
// The longest wait for the worker's next picture on the virtual clock.
constexpr auto kPictureWait = std::chrono::seconds(5);
// How often a worker waiting for room looks whether the sound runs short,
// and how far ahead of the movie's time it keeps the sound.
constexpr auto kRoomWait = std::chrono::milliseconds(20);
constexpr int64_t kSoundLead = SoundTrack::kRate / 2;

}  // namespace

struct MoviePlayer::Picture {
    PixelBuffer pixels;
    int64_t timeMs = 0;
    uint64_t number = 0;
};

MoviePlayer::MoviePlayer(std::vector<uint8_t> bytes, const MovieSettings& settings)
    : settings_{std::max(settings.width, 1), std::max(settings.height, 1), settings.maxSize, settings.loadTimeoutMs,
                settings.sound},
      loadDeadline_(Clock::now() + std::chrono::milliseconds(settings.loadTimeoutMs)),
      waitForPictures_(platform::IsVirtualClock()),
      soundWanted_(settings.sound) {
    try {
        worker_ = std::thread(&MoviePlayer::Run, this, std::move(bytes));
    } catch (const std::system_error&) {
        state_ = LoadState::kFailed;
        error_ = MovieError::kUnreadable;
    }
}

MoviePlayer::~MoviePlayer() {
    audio_.reset();
    {
        std::lock_guard lock(mutex_);
        abort_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
#ifdef __GLIBC__
    // The worker's decoder buffers went back to its own malloc arena, which
    // a finished thread leaves holding them; give the free pages back.
    malloc_trim(0);
#endif
}

bool MoviePlayer::Interrupted() const {
    return abort_.load() || (loading_.load(std::memory_order_relaxed) && Clock::now() >= loadDeadline_);
}

// ---- worker ----

void MoviePlayer::Run(std::vector<uint8_t> bytes) {
    MovieSource source(std::move(bytes), [this] { return Interrupted(); });
    MovieError error = source.Open(settings_.maxSize);
    if (error != MovieError::kNone)
        FailLoad(error);
    else if (!Decode(source))
        FailLoad(MovieError::kNoFrame);
}

// Decodes the movie to its end, or until the player goes. Every picture is
// decoded one ahead of being scaled: a picture whose successor's time has
// already come is dropped unscaled, so a late worker catches up cheaply.
// False when no picture at all could be given out.
bool MoviePlayer::Decode(MovieSource& source) {
    FramePtr held(av_frame_alloc()), next(av_frame_alloc());
    if (!held || !next) return false;
    SoundTrack* sound = soundWanted_ ? &sound_ : nullptr;
    int64_t heldMs = 0, nextMs = 0;
    if (!source.NextPicture(*held, heldMs, sound)) return false;
    FrameScaler scaler;
    uint64_t number = 0;
    for (;;) {
        sound = soundWanted_ ? &sound_ : nullptr;
        bool more = source.NextPicture(*next, nextMs, sound);
        if (more && number > 0 && nextMs <= wantedMs_.load()) {
            std::swap(held, next);
            heldMs = nextMs;
            continue;
        }
        std::unique_ptr<Picture> picture;
        while (!(picture = TakeFreePicture())) {
            if (abort_) return true;  // the player is going
            // Waiting for room: read on for sound that lies later in the file.
            while (sound && !sound->Reaches(kSoundLead) && source.ReadAhead(*sound)) {
            }
        }
        picture->number = 0;
        if (scaler.Scale(*held, picture->pixels)) {
            picture->timeMs = heldMs;
            picture->number = ++number;
        }
        GiveOut(std::move(picture), !more, source);
        if (!more) return number > 0;
        std::swap(held, next);
        heldMs = nextMs;
    }
}

std::unique_ptr<MoviePlayer::Picture> MoviePlayer::TakeFreePicture() {
    std::unique_lock lock(mutex_);
    const bool room = changed_.wait_for(lock, kRoomWait, [this] {
        return abort_ || (int(ahead_.size()) < kAhead && (!spare_.empty() || pictureCount_ < kAhead + 2));
    });
    if (!room || abort_) return nullptr;
    if (!spare_.empty()) {
        std::unique_ptr<Picture> picture = std::move(spare_.back());
        spare_.pop_back();
        return picture;
    }
    ++pictureCount_;
    auto picture = std::make_unique<Picture>();
    picture->pixels.width = settings_.width;
    picture->pixels.height = settings_.height;
    picture->pixels.pixels.reset(new uint32_t[std::size_t(settings_.width) * std::size_t(settings_.height)]);
    return picture;
}

// Hands a scaled picture to the main thread (a picture without a number
// could not be scaled and goes back unused). The first one ends the load.
void MoviePlayer::GiveOut(std::unique_ptr<Picture> picture, bool last, const MovieSource& source) {
    {
        std::lock_guard lock(mutex_);
        if (picture->number == 1 && state_ == LoadState::kLoading) {
            loading_ = false;
            movieWidth_ = source.Width();
            movieHeight_ = source.Height();
            hasSound_ = source.HasSound() && settings_.sound;
            frameStepMs_ = source.FrameStepMs();
            state_ = LoadState::kReady;
        }
        if (picture->number > 0)
            ahead_.push_back(std::move(picture));
        else
            spare_.push_back(std::move(picture));
        if (last) ended_ = true;
    }
    changed_.notify_all();
}

void MoviePlayer::FailLoad(MovieError error) {
    {
        std::lock_guard lock(mutex_);
        if (state_ == LoadState::kLoading) {
            state_ = LoadState::kFailed;
            error_ = Clock::now() >= loadDeadline_ ? MovieError::kTimedOut : error;
        }
    }
    changed_.notify_all();
}

// ---- main thread ----

void MoviePlayer::CheckLoadDeadline() {
    if (state_ == LoadState::kLoading && Clock::now() >= loadDeadline_) {
        state_ = LoadState::kFailed;
        error_ = MovieError::kTimedOut;
        abort_ = true;  // nothing more is wanted of the worker
        changed_.notify_all();
    }
}

LoadState MoviePlayer::State() {
    std::lock_guard lock(mutex_);
    CheckLoadDeadline();
    return state_;
}

LoadState MoviePlayer::WaitLoaded() {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, loadDeadline_, [this] { return state_ != LoadState::kLoading; });
    CheckLoadDeadline();
    return state_;
}

MovieError MoviePlayer::Error() {
    std::lock_guard lock(mutex_);
    return error_;
}

int64_t MoviePlayer::TimeMs() const {
    return playing_ ? baseMs_ + int64_t(uint32_t(platform::NowMs() - startedAt_)) : baseMs_;
}

void MoviePlayer::Play() {
    if (playing_ || State() != LoadState::kReady) return;
    if (!audioTried_) {
        audioTried_ = true;
        if (hasSound_) {
            audio_ = std::make_unique<AudioDevice>(sound_);
            if (!audio_->IsOpen()) audio_.reset();
        }
        // Without a device the worker need not decode the sound.
        if (!audio_) soundWanted_ = false;
    }
    startedAt_ = platform::NowMs();
    playing_ = true;
    PublishTime();
    if (audio_) audio_->SetPlaying(true);
}

void MoviePlayer::Stop() {
    if (!playing_) return;
    baseMs_ = TimeMs();
    playing_ = false;
    PublishTime();
    if (audio_) audio_->SetPlaying(false);
}

void MoviePlayer::PublishTime() {
    int64_t now = TimeMs();
    wantedMs_ = now;
    sound_.SetTime(now * SoundTrack::kRate / 1000);
}

uint64_t MoviePlayer::Advance() {
    PublishTime();
    const int64_t now = wantedMs_.load();
    std::unique_lock lock(mutex_);
    if (state_ != LoadState::kReady) return 0;
    const auto deadline = Clock::now() + kPictureWait;
    for (;;) {
        bool moved = false;
        while (!ahead_.empty() && (!current_ || ahead_.front()->timeMs <= now)) {
            if (current_) spare_.push_back(std::move(current_));
            current_ = std::move(ahead_.front());
            ahead_.pop_front();
            moved = true;
        }
        if (moved) changed_.notify_all();
        // A picture after this time is there, or none will come: this one is right.
        if (!waitForPictures_ || !ahead_.empty() || ended_) break;
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    return current_ ? current_->number : 0;
}

bool MoviePlayer::CopyPicture(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) const {
    if (!current_ || !pixels) return false;
    const PixelBuffer& from = current_->pixels;
    const int32_t rows = std::min(height, from.height), columns = std::min(width, from.width);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(reinterpret_cast<uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch,
                    from.pixels.get() + std::size_t(y) * from.width, std::size_t(std::max(columns, 0)) * 4);
    return true;
}

bool MoviePlayer::IsFinished() {
    std::lock_guard lock(mutex_);
    return ended_ && ahead_.empty() && current_ && TimeMs() >= current_->timeMs + frameStepMs_;
}

}  // namespace rv::movie
