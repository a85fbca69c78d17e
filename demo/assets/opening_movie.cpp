/*
 * Builds the movie in memory and writes it to disk only once encoding has succeeded. The sky and
 * the sound are made once, then handed to the encoder through two callbacks: one paints a picture
 * from its index alone, the other copies out a range of samples. Both callbacks borrow these
 * locals, so the sky and sound must outlive every encoding attempt.
 */
#include "demo/assets/opening_movie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "demo/assets/pictures.h"
#include "demo/assets/sounds.h"
#include "tools/movie_maker/movie_maker.h"

namespace rv::demo {

namespace {

constexpr int kFps = 30, kWidth = 800, kHeight = 600;

// One picture: the sky scaled from 1.3 times down to its size about a point
// high in the sky, faded in from black and out again, with the star falling
// in the middle of the movie.
void PaintPicture(const Canvas& sky, int index, uint32_t* pixels) {
    const float t = float(index) / kFps, seconds = float(kOpeningSeconds);
    const float zoom = 1.3f - 0.3f * Smoothstep(0, seconds, t);
    const float fade = Smoothstep(0, 1.2f, t) * (1 - Smoothstep(seconds - 1, seconds, t));
    Canvas frame(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Works backwards from the output pixel to a point in the sky, so no pixel is left
            // unset. With zoom at least 1 the point stays inside the picture: at 1.3, x = 0 reads
            // from about 92.3.
            const float sx = 400 + (float(x) - 400) / zoom, sy = 180 + (float(y) - 180) / zoom;
            // Stopping one short of the last column and row keeps ix + 1 and iy + 1 valid. At zoom
            // 1, x = 799 gives ix = 798 and fx = 1, which is exactly the last column.
            const int ix = std::clamp(int(sx), 0, kWidth - 2), iy = std::clamp(int(sy), 0, kHeight - 2);
            const float fx = sx - float(ix), fy = sy - float(iy);
            const Colour top = Mix(sky.At(ix, iy), sky.At(ix + 1, iy), fx);
            const Colour bottom = Mix(sky.At(ix, iy + 1), sky.At(ix + 1, iy + 1), fx);
            frame.At(x, y) = Mix(top, bottom, fy);
        }
    // With 6 seconds the fall starts at 2.7 s, the head lands at 3.6 s (fall = 1), and the trail
    // then dims to nothing by 3.96 s (fall = 1.4).
    const float fall = (t - seconds * 0.45f) / 0.9f;
    if (fall > 0 && fall < 1.4f) {
        const float head = std::min(fall, 1.0f), bright = fall < 1 ? 1 : 1 - (fall - 1) / 0.4f;
        const float hx = 180 + 420 * head, hy = 60 + 170 * head;
        ShootingStar(frame, hx - 160, hy - 65, hx, hy, bright);
    }
    const platform::ArgbPicture picture = frame.Picture();
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t p = picture.pixels[i];
        auto scaled = [&](int shift) { return uint32_t(float((p >> shift) & 0xFF) * fade) << shift; };
        pixels[i] = 0xFF000000u | scaled(16) | scaled(8) | scaled(0);
    }
}

}  // namespace

bool WriteOpeningMovie(const std::string& path) {
    const Canvas sky = StarrySky(false);
    const SoundData sound = OpeningSound(kOpeningSeconds);
    movie_maker::MovieRecipe recipe;
    recipe.format = "mp4";
    recipe.audio = "aac";
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.fps = kFps;
    recipe.frames = kFps * kOpeningSeconds;
    recipe.sampleRate = kSampleRate;
    recipe.paint = [&sky](int index, uint32_t* pixels, int, int) { PaintPicture(sky, index, pixels); };
    recipe.sound = [&sound](int64_t first, float* samples, int count) {
        for (int i = 0; i < count; ++i) {
            const std::size_t at = std::size_t(first + i);
            // Samples past the end of the music are silence.
            samples[i] = at < sound.samples.size() ? sound.samples[at] : 0.0f;
        }
    };
    std::vector<uint8_t> bytes;
    recipe.video = "libx264";
    recipe.videoOptions = {{"preset", "medium"}, {"crf", "20"}};
    if (!movie_maker::MakeMovie(recipe, &bytes)) {
        // The second attempt reuses the recipe, so the options meant for libx264 are cleared
        // first.
        recipe.video = "mpeg4";
        recipe.videoOptions.clear();
        if (!movie_maker::MakeMovie(recipe, &bytes)) {
            std::fprintf(stderr, "demo_assets: FFmpeg cannot encode the opening movie\n");
            return false;
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data may only fail to reach the disk on closing, so that result counts too; fclose
    // stands first so that it runs even after a short write.
    if (file) written = std::fclose(file) == 0 && written;
    if (!written) std::fprintf(stderr, "demo_assets: cannot write %s\n", path.c_str());
    return written;
}

}  // namespace rv::demo
