// The exports of QnNovelMovie.so (contract/movie_library.h).
#include "contract/exports.h"
#include "contract/movie_library.h"
#include "novel/movie/ffmpeg_setup.h"
#include "novel/movie/movie_library.h"

RVL_EXPORT(rv::MovieLibrary*, 1)() {
    try {
        // FFmpeg's libraries came with this one; they must not go with it.
        rv::movie::PrepareFfmpeg();
    } catch (...) {
        return nullptr;
    }
    return rv::movie::TheMovieLibrary();
}
