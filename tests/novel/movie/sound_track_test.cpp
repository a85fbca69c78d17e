#include "novel/movie/sound_track.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv::movie {
namespace {

constexpr int kChannels = SoundTrack::kChannels;

// A piece of `frames` sample frames whose left and right samples both count
// up from `first`.
std::vector<int16_t> Ramp(int first, int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) samples.insert(samples.end(), kChannels, int16_t(first + i));
    return samples;
}

std::vector<int16_t> Take(SoundTrack& track, int frames) {
    std::vector<int16_t> out(std::size_t(frames) * kChannels, -1);
    track.Take(out.data(), frames);
    return out;
}

int16_t Left(const std::vector<int16_t>& samples, int frame) { return samples[std::size_t(frame) * kChannels]; }

TEST(SoundTrack, PlaysPiecesWhereTheyLieAndSilenceBetween) {
    SoundTrack track;
    auto first = Ramp(1, 100), second = Ramp(1000, 100);
    track.Add(0, first.data(), 100);
    track.Add(150, second.data(), 100);
    auto out = Take(track, 300);
    EXPECT_EQ(Left(out, 0), 1);
    EXPECT_EQ(Left(out, 99), 100);
    EXPECT_EQ(Left(out, 100), 0);
    EXPECT_EQ(Left(out, 149), 0);
    EXPECT_EQ(Left(out, 150), 1000);
    EXPECT_EQ(Left(out, 249), 1099);
    EXPECT_EQ(Left(out, 250), 0);
    EXPECT_EQ(out[std::size_t(150) * kChannels + 1], 1000);  // the right channel too
}

TEST(SoundTrack, PlaysOnNearTheMovieTimeAndJumpsWhenFarFromIt) {
    const int length = SoundTrack::kRate;
    auto ramp = Ramp(0, length);
    SoundTrack track;
    track.Add(0, ramp.data(), length);
    Take(track, 1000);
    // Within the tolerance the device's own position holds.
    track.SetTime(1000 + SoundTrack::kTolerance / 2);
    EXPECT_EQ(Left(Take(track, 10), 0), 1000);
    // Far from it, playing goes to the movie's time.
    track.SetTime(20000);
    EXPECT_EQ(Left(Take(track, 10), 0), 20000);
}

TEST(SoundTrack, KeepsNothingPlayedAlreadyOrTooFarAheadAndTrimsOverlaps) {
    SoundTrack track;
    auto ramp = Ramp(1, 200);
    track.Add(0, ramp.data(), 100);
    track.Add(50, ramp.data() + 50 * kChannels, 150);  // overlaps the first by 50 frames
    auto far = Ramp(7, 10);
    track.Add(SoundTrack::kMaxAhead + 1000, far.data(), 10);
    auto out = Take(track, 200);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Left(out, i), i + 1) << i;
    // Sound for the time already played is not kept.
    track.Add(100, ramp.data(), 100);
    auto after = Take(track, 100);
    EXPECT_EQ(Left(after, 0), 0);
    track.SetTime(SoundTrack::kMaxAhead + 1000);
    EXPECT_EQ(Left(Take(track, 10), 0), 0);
}

}  // namespace
}  // namespace rv::movie
