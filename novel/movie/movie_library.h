// The movie library's one object (contract/movie_library.h): the movie
// loader and player of this folder behind the library's interface.
#pragma once

#include "contract/movie_library.h"

namespace rv::movie {

MovieLibrary* TheMovieLibrary();

}  // namespace rv::movie
