// Which picture names are movies. A name containing ".swf" (exact case) is a
// movie, and so is a name ending in a common video extension (".mp4",
// ".webm", ".ogv", ".mkv", ".mpg", ".avi", any case). Names are CP932 bytes:
// '.' is never the second byte of a character, so matching bytes is enough.
#pragma once

#include <string>
#include <string_view>

namespace rv::movie {

bool IsMovieName(std::string_view name);

// The game-data name a movie is read from: "SWF\" + the name.
std::string MovieResourceName(std::string_view name);

}  // namespace rv::movie
