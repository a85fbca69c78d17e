/*
 * Exercises a loader that does its loads on a thread of its own while the caller waits in Load.
 * The result belongs to the caller and comes back already playing, or as null when the movie
 * cannot be played or the loader has been stopped. After a success or a failure the loader is idle
 * and takes the next load; after Stop it has ended for good.
 */
#include "novel/movie/movie_loader.h"

#include <gtest/gtest.h>

#include "tests/novel/movie/movie_maker.h"
#include "tests/novel/movie/movie_screen.h"

namespace rv::movie {
namespace {

const MovieSettings kSize{64, 48};

// Made once and shared, since the tests only read it.
const std::vector<uint8_t>& GoodMovie() {
    static const std::vector<uint8_t> movie = test::MakeMovie(test::MovieRecipe{});
    return movie;
}

TEST(MovieLoader, LoadReturnsTheMovieLoadedAndPlaying) {
    MovieLoader loader;
    std::unique_ptr<MoviePlayer> player = loader.Load(GoodMovie(), kSize);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->State(), LoadState::kReady);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(loader.GetState(), MovieLoader::kIdle);
    test::MovieScreen screen(*player, 64, 48);
    screen.After(1500);
    EXPECT_TRUE(test::NearColour(screen.Centre(), test::SecondColour(1)));
    // The next load is the loader's again, while the first movie plays on.
    std::unique_ptr<MoviePlayer> next = loader.Load(GoodMovie(), kSize);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(player->IsPlaying());
}

TEST(MovieLoader, AMovieThatCannotBePlayedReleasesTheCallerWithNothing) {
    MovieLoader loader;
    EXPECT_EQ(loader.Load({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'}, kSize), nullptr);
    EXPECT_EQ(loader.GetState(), MovieLoader::kIdle);
    EXPECT_NE(loader.Load(GoodMovie(), kSize), nullptr);
}

TEST(MovieLoader, ALoadAskedBeforeTheThreadRunsIsStillDone) {
    // Whether the thread runs before Load is a race, so it is tried with 20 fresh loaders.
    for (int i = 0; i < 20; ++i) {
        MovieLoader loader;
        EXPECT_NE(loader.Load(GoodMovie(), kSize), nullptr) << i;
    }
}

TEST(MovieLoader, StopEndsTheThreadAndLaterLoadsGiveNothing) {
    MovieLoader loader;
    loader.Stop();
    EXPECT_EQ(loader.GetState(), MovieLoader::kEnded);
    EXPECT_EQ(loader.Load(GoodMovie(), kSize), nullptr);
    // A second Stop must find nothing left to do and return.
    loader.Stop();
    // A loader stopped at once, before its thread ran, ends the same way.
    for (int i = 0; i < 20; ++i) {
        MovieLoader quick;
        quick.Stop();
        EXPECT_EQ(quick.GetState(), MovieLoader::kEnded);
    }
}

}  // namespace
}  // namespace rv::movie
