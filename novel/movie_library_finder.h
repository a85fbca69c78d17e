// The movie library (contract/movie_library.h), loaded from beside this
// plug-in the first time it is asked for.
#pragma once

#include "contract/movie_library.h"

namespace rv::novel {

// Null when the library is missing or does not load; asked again, answers
// the same.
MovieLibrary* FindMovieLibrary();

}  // namespace rv::novel
