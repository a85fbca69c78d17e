// Test movies made on the spot (tools/movie_maker): a failure to make one
// fails the calling test.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/movie_maker/movie_maker.h"

namespace rv::movie::test {

using movie_maker::MovieRecipe;
using movie_maker::SecondColour;

// The movie's bytes; fails the calling test and gives nothing when FFmpeg
// cannot make it.
std::vector<uint8_t> MakeMovie(const MovieRecipe& recipe);

}  // namespace rv::movie::test
