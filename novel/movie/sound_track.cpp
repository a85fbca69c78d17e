/*
 * Keeps sound pieces in a queue that is in time order and without overlaps, guarded by one mutex.
 * Add trims a new piece to fit behind the last one, Take copies the stretch due now and moves
 * playing_ on, and both drop pieces that have been passed.
 */
#include "novel/movie/sound_track.h"

#include <algorithm>
#include <cstring>

namespace rv::movie {

void SoundTrack::Add(int64_t position, const int16_t* samples, int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    // Without a device nothing takes the sound: keep to the movie's time.
    int64_t from = std::max(playing_, time_.load(std::memory_order_relaxed) - kTolerance);
    if (position > from + kMaxAhead) return;
    // Keep only what lies after the playing position and after the pieces there.
    int64_t start = pieces_.empty() ? from : std::max(from, pieces_.back().End());
    // With sound already up to 1000, 300 frames placed at 900 lose their first 100 and go in at
    // 1000.
    if (position < start) {
        int64_t skip = start - position;
        if (skip >= frames) return;
        samples += skip * kChannels;
        frames -= int(skip);
        position = start;
    }
    pieces_.push_back({position, std::vector<int16_t>(samples, samples + std::size_t(frames) * kChannels)});
    DropBefore(from);
}

bool SoundTrack::Reaches(int64_t ahead) {
    std::lock_guard lock(mutex_);
    return !pieces_.empty() && pieces_.back().End() >= time_.load(std::memory_order_relaxed) + ahead;
}

void SoundTrack::Take(int16_t* out, int frames) {
    std::memset(out, 0, std::size_t(frames) * kChannels * sizeof(int16_t));
    std::lock_guard lock(mutex_);
    int64_t time = time_.load(std::memory_order_relaxed);
    // Small drift is left alone, since jumping each time would be heard as gaps or repeats.
    if (playing_ < time - kTolerance || playing_ > time + kTolerance) playing_ = time;
    const int64_t begin = playing_, end = playing_ + frames;
    for (const Piece& piece : pieces_) {
        // Pieces are in time order, so the later ones start past the end too.
        if (piece.position >= end) break;
        int64_t from = std::max(begin, piece.position), to = std::min(end, piece.End());
        if (from >= to) continue;
        std::memcpy(out + (from - begin) * kChannels, piece.samples.data() + (from - piece.position) * kChannels,
                    std::size_t(to - from) * kChannels * sizeof(int16_t));
    }
    // Moves on over silence as well.
    playing_ = end;
    DropBefore(playing_);
}

void SoundTrack::DropBefore(int64_t position) {
    while (!pieces_.empty() && pieces_.front().End() <= position) pieces_.pop_front();
}

}  // namespace rv::movie
