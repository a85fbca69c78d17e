#include "novel/movie_library_finder.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/library.h"

namespace rv::novel {

namespace {

constexpr const char* kLibraryName = "QnNovelMovie.so";

// The movie library in the folder of the file `beside`.
MovieLibrary* OpenBeside(const std::string& beside) {
    const std::size_t slash = beside.rfind('/');
    const std::string path = (slash == std::string::npos ? std::string() : beside.substr(0, slash + 1)) + kLibraryName;
    void* library = platform::LoadLibrary(path.c_str());
    if (!library) return nullptr;
    auto get = reinterpret_cast<MovieLibrary* (*)()>(platform::FindExport(library, 1));
    MovieLibrary* movies = get ? get() : nullptr;
    // Once it gave its object, the library is never unloaded.
    if (!movies) platform::FreeLibrary(library);
    return movies;
}

MovieLibrary* Open() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&FindMovieLibrary), &info) == 0 || !info.dli_fname) return nullptr;
    if (MovieLibrary* movies = OpenBeside(info.dli_fname)) return movies;
    // A game folder may hold a link to the plug-in: the library is then
    // beside the file linked to.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(info.dli_fname, nullptr), &std::free);
    return real ? OpenBeside(real.get()) : nullptr;
}

}  // namespace

MovieLibrary* FindMovieLibrary() {
    static MovieLibrary* const movies = Open();
    return movies;
}

}  // namespace rv::novel
