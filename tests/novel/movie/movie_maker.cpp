/*
 * Passes a recipe to the movie maker and reports a failure as a non-fatal one, so the calling test
 * runs on.
 */
#include "tests/novel/movie/movie_maker.h"

#include <gtest/gtest.h>

namespace rv::movie::test {

std::vector<uint8_t> MakeMovie(const MovieRecipe& recipe) {
    std::vector<uint8_t> bytes;
    const bool made = movie_maker::MakeMovie(recipe, &bytes);
    EXPECT_TRUE(made) << "cannot make a " << recipe.format << " movie of " << recipe.video << " and " << recipe.audio;
    return bytes;
}

}  // namespace rv::movie::test
