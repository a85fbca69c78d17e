// FFmpeg's set-up, for code that does not include FFmpeg itself.
#pragma once

namespace rv::movie {

// Call before any other FFmpeg use, and when a library that links FFmpeg is
// loaded. FFmpeg's own log lines stay off the game's stderr (damaged movies
// would fill it), and its libraries stay loaded until the process ends: they
// bring an OpenMP runtime that must not go with the plug-in.
void PrepareFfmpeg();

}  // namespace rv::movie
