// Movies that cannot be played: each ends its load as a failure, quickly,
// and damaged ones that still load play to their end without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "novel/movie/movie_player.h"
#include "tests/novel/movie/movie_maker.h"
#include "tests/novel/movie/movie_screen.h"

namespace rv::movie {
namespace {

using test::MakeMovie;
using test::MovieRecipe;

// The defaults let an ordinary movie load, so a case need only lower the one limit it is about:
// Settings(32) refuses a 64 x 48 movie, Settings(4096, 0) leaves no time to load.
MovieSettings Settings(int32_t maxSize = 4096, uint32_t timeoutMs = 5000) {
    MovieSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.maxSize = maxSize;
    settings.loadTimeoutMs = timeoutMs;
    return settings;
}

// A vector-animation movie: a header, a background colour, one frame, the end.
std::vector<uint8_t> VectorAnimation() {
    std::vector<uint8_t> swf = {'F', 'W', 'S', 10, 0, 0, 0, 0};
    // Frame rectangle 0..11000 x 0..8000 twips: 5 bits of field size (15),
    // then four fields of 15 bits, packed from the top bit.
    std::vector<bool> bits;
    // Appends the lowest bits of the value, as many as count says, highest first: put(15, 5) gives
    // 01111.
    auto put = [&bits](uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
    };
    put(15, 5);
    for (uint32_t field : {0u, 11000u, 0u, 8000u}) put(field, 15);
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        // 5 + 4 * 15 = 65 bits make nine bytes; positions past the end read as 0, so the last byte
        // holds one bit and seven of padding.
        for (std::size_t j = 0; j < 8; ++j) byte = uint8_t(byte << 1 | (i + j < bits.size() && bits[i + j]));
        swf.push_back(byte);
    }
    swf.insert(swf.end(), {0, 24, 1, 0});         // 24 frames a second, one frame
    swf.insert(swf.end(), {0x43, 0x02, 0, 0, 0});  // SetBackgroundColor, black
    swf.insert(swf.end(), {0x40, 0x00});           // ShowFrame
    swf.insert(swf.end(), {0x00, 0x00});           // End
    // Only now is the size final: 8 + 9 + 4 + 5 + 2 + 2 = 30 bytes, stored lowest byte first over
    // the four zeros left in the header.
    uint32_t length = uint32_t(swf.size());
    for (int i = 0; i < 4; ++i) swf[4 + i] = uint8_t(length >> (8 * i));
    return swf;
}

// A movie whose header claims pictures of 65535 x 65535: FFV1 keeps the
// size in the container only.
std::vector<uint8_t> AbsurdlyLarge() {
    MovieRecipe recipe;
    recipe.video = "ffv1";
    recipe.width = 320;
    recipe.height = 256;
    recipe.frames = 5;
    std::vector<uint8_t> bytes = MakeMovie(recipe);
    int patched = 0;
    // Each pattern is an element's id, its length (0x82, two bytes) and its value: 320 is 0x0140
    // and 256 is 0x0100. Both sizes need two bytes, so 0xFFFF fits in their place and nothing
    // after them moves.
    for (const std::vector<uint8_t>& element : {std::vector<uint8_t>{0xB0, 0x82, 0x01, 0x40},
                                                std::vector<uint8_t>{0xBA, 0x82, 0x01, 0x00}}) {
        auto at = std::search(bytes.begin(), bytes.end(), element.begin(), element.end());
        if (at == bytes.end()) continue;
        at[2] = at[3] = 0xFF;
        ++patched;
    }
    EXPECT_EQ(patched, 2) << "the picture size elements were not found";
    return bytes;
}

struct FailureCase {
    const char* what;
    std::vector<uint8_t> bytes;
    MovieSettings settings;
    MovieError error;  // kNone: any failure
};

TEST(DamagedMovie, WhatCannotBePlayedFailsItsLoad) {
    MovieRecipe sound;
    sound.video = "";
    sound.audio = "flac";
    // The seed is fixed, so the noise is the same in each run.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(20000);
    for (uint8_t& byte : noise) byte = uint8_t(random());
    const std::vector<uint8_t> movie = MakeMovie(MovieRecipe{});
    // The ordinary movie appears twice and is undamaged: only the settings passed with it, a limit
    // of 32 or a time of 0 ms, make it fail.
    const FailureCase cases[] = {
        {"no bytes", {}, Settings(), MovieError::kUnreadable},
        {"noise", noise, Settings(), MovieError::kNone},
        {"a vector animation", VectorAnimation(), Settings(), MovieError::kNone},
        {"sound alone", MakeMovie(sound), Settings(), MovieError::kNoVideo},
        {"larger than the limit", movie, Settings(32), MovieError::kTooLarge},
        {"an absurd size", AbsurdlyLarge(), Settings(), MovieError::kTooLarge},
        {"out of time", movie, Settings(4096, 0), MovieError::kTimedOut},
    };
    for (const FailureCase& c : cases) {
        MoviePlayer player(c.bytes, c.settings);
        EXPECT_EQ(player.WaitLoaded(), LoadState::kFailed) << c.what;
        if (c.error != MovieError::kNone) EXPECT_EQ(player.Error(), c.error) << c.what;
        else EXPECT_NE(player.Error(), MovieError::kNone) << c.what;
        // A failed movie shows and does nothing.
        player.Play();
        EXPECT_FALSE(player.IsPlaying()) << c.what;
        // 0 is the number given while there is no picture; real ones count from 1.
        EXPECT_EQ(player.Advance(), 0u) << c.what;
    }
}

// Loads `bytes` and, when that works, plays it past its end.
void PlayThrough(const std::vector<uint8_t>& bytes, const std::string& what) {
    MoviePlayer player(bytes, Settings());
    LoadState state = player.WaitLoaded();
    // An ASSERT leaves only this helper, so the caller goes on with its next movie.
    ASSERT_NE(state, LoadState::kLoading) << what;
    if (state == LoadState::kFailed) {
        // Any reason will do but the time limit: bad data has to be recognised, not waited out for
        // 5000 ms.
        EXPECT_NE(player.Error(), MovieError::kTimedOut) << what;
        return;
    }
    player.Play();
    test::MovieScreen screen(player, 64, 48);
    uint64_t last = 0;
    // 40 steps of 100 ms are 4 s of movie time, which must exceed the length of each movie passed
    // in for IsFinished to hold below.
    for (int step = 0; step < 40; ++step) {
        uint64_t number = screen.After(100);
        EXPECT_GE(number, last) << what;
        last = number;
    }
    EXPECT_TRUE(player.IsFinished()) << what;
}

TEST(DamagedMovie, CutMoviesLoadOrFailAndPlayToTheirEnd) {
    const MovieRecipe recipes[] = {
        [] { MovieRecipe r; r.format = "mp4"; r.audio = "aac"; return r; }(),
        [] { MovieRecipe r; r.format = "webm"; r.video = "libvpx"; r.audio = "libvorbis"; return r; }(),
        [] { MovieRecipe r; r.format = "avi"; r.audio = "pcm_s16le"; return r; }(),
        [] { MovieRecipe r; r.format = "matroska"; r.video = "libx264"; return r; }(),
    };
    for (const MovieRecipe& recipe : recipes) {
        const std::vector<uint8_t> movie = MakeMovie(recipe);
        const std::size_t steps = 48;
        for (std::size_t i = 0; i < steps; ++i) {
            // For 4800 bytes the cuts fall at 0, 101, 202 and so on to 4705; i % 7 moves them off
            // the even grid. The first cut is an empty movie.
            std::size_t length = movie.size() * i / steps + i % 7;
            // In a very short movie the added i % 7 could pass the end: 48 bytes give 47 + 5 = 52
            // at the last step.
            std::vector<uint8_t> cut(movie.begin(), movie.begin() + std::min(length, movie.size()));
            PlayThrough(cut, recipe.format + " cut at " + std::to_string(cut.size()));
        }
        PlayThrough(movie, recipe.format + " whole");
    }
}

TEST(DamagedMovie, MoviesWithBytesChangedLoadOrFailAndPlayToTheirEnd) {
    const MovieRecipe recipes[] = {
        [] { MovieRecipe r; r.format = "mp4"; r.audio = "aac"; return r; }(),
        [] { MovieRecipe r; r.format = "matroska"; r.video = "libx264"; r.audio = "libvorbis"; return r; }(),
        [] { MovieRecipe r; r.format = "ogg"; r.video = "libtheora"; r.audio = "libvorbis"; return r; }(),
    };
    // One generator runs through all recipes and rounds, so the damage of a round depends on the
    // draws before it.
    std::mt19937 random(11);
    for (const MovieRecipe& recipe : recipes) {
        const std::vector<uint8_t> movie = MakeMovie(recipe);
        for (int round = 0; round < 24; ++round) {
            std::vector<uint8_t> damaged = movie;
            // 1, 5, 9 up to 93 draws; two may hit one byte or write the value already there, so
            // this is the most that changes.
            const int changes = 1 + round * 4;
            for (int i = 0; i < changes; ++i) damaged[random() % damaged.size()] = uint8_t(random());
            PlayThrough(damaged, recipe.format + " round " + std::to_string(round));
        }
    }
}

}  // namespace
}  // namespace rv::movie
