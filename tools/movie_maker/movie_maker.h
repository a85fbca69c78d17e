// Movies made with FFmpeg's encoders and muxers, into memory: generated
// pictures (by default one known colour per second) and a generated sound
// (by default a sine tone). The tests encode their movies with it, and the
// demo game's build its opening movie.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rv::movie_maker {

// The colour of second `second` of a default movie: red, green, blue, then
// white, and the same again.
uint32_t SecondColour(int second);

struct MovieRecipe {
    std::string format = "matroska";  // FFmpeg's muxer name
    std::string video = "mpeg4";      // encoder name; empty for no video stream
    std::string audio;                // encoder name; empty for no sound
    int width = 64, height = 48;
    int fps = 10;
    int frames = 30;
    int toneHz = 440;
    int sampleRate = 44100;
    std::string pixelFormat;                        // the encoder's first when empty
    std::map<std::string, std::string> videoOptions;  // encoder options
    // Sound stored this much later in the file than the pictures of its time
    // (0: interleaved by time, as muxers do).
    double soundLateSeconds = 0;
    // Paints frame `index` as 0xAARRGGBB pixels, rows packed; by default the
    // whole frame in SecondColour(index / fps).
    std::function<void(int index, uint32_t* pixels, int width, int height)> paint;
    // Fills `count` mono samples (-1 to 1) from sample `first` on; by default
    // a sine tone of toneHz at half level.
    std::function<void(int64_t first, float* samples, int count)> sound;
};

// Encodes the movie into *bytes; false when FFmpeg cannot make it.
bool MakeMovie(const MovieRecipe& recipe, std::vector<uint8_t>* bytes);

}  // namespace rv::movie_maker
