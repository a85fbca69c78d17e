/*
 * Fills in the recipe of the benchmark movie; its paint callback derives each pixel from picture
 * index and position alone, so equal lengths give equal pictures.
 */
#include "bench/bench_movie.h"

#include <cstdint>
#include <random>

namespace rv::bench {

movie::test::MovieRecipe BenchMovieRecipe(int seconds) {
    movie::test::MovieRecipe recipe;
    recipe.format = "mp4";
    recipe.video = "libx264";
    recipe.audio = "aac";
    recipe.width = 640;
    recipe.height = 480;
    recipe.fps = kBenchMovieFps;
    recipe.frames = kBenchMovieFps * seconds;
    recipe.videoOptions = {{"preset", "medium"}, {"crf", "23"}};
    recipe.paint = [](int index, uint32_t* pixels, int width, int height) {
        // Counting from 1 matters: minstd_rand turns seed 0 into 1, so pictures 0 and 1 would
        // share their grain.
        std::minstd_rand grain{uint32_t(index) + 1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int r = (x + index * 4) & 0xFF, g = (y + index * 2) & 0xFF, b = ((x + y) / 2 + index) & 0xFF;
                if ((((x + index * 3) / 32) ^ (y / 32)) & 1) b = 255 - b;
                int noise = int(grain() % 17) - 8;
                // Noise of -8 to 8 can leave 0 to 255 and spill into other channels.
                auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
                pixels[y * width + x] = 0xFF000000 | clamp(r + noise) << 16 | clamp(g + noise) << 8 | clamp(b + noise);
            }
    };
    return recipe;
}

}  // namespace rv::bench
