// The movie the movie benchmarks play: 640 x 480 H.264 at 30 pictures a
// second, at the encoder's default quality, with AAC sound; moving
// gradients, a moving checkerboard and grain, so that every picture changes
// everywhere.
#pragma once

#include "tests/novel/movie/movie_maker.h"

namespace rv::bench {

inline constexpr int kBenchMovieFps = 30;

movie::test::MovieRecipe BenchMovieRecipe(int seconds);

}  // namespace rv::bench
