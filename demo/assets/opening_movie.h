// The opening movie, encoded when the game is built: the night sky drawing
// back from the stars while a star falls, with its music.
#pragma once

#include <string>

namespace rv::demo {

constexpr int kOpeningSeconds = 6;

// Writes the movie (H.264 and AAC in MP4, or MPEG-4 video where the H.264
// encoder is missing) to `path`; false (with a message on stderr) when it
// cannot be made.
bool WriteOpeningMovie(const std::string& path);

}  // namespace rv::demo
