/*
 * Classifies a name by its bytes alone: first a search for ".swf" anywhere, then a suffix match
 * that ignores ASCII case.
 */
#include "novel/movie/movie_name.h"

#include <array>

namespace rv::movie {

namespace {

// Keep these lower case: only the name's letters are lowered before comparing.
constexpr std::array<std::string_view, 6> kVideoExtensions = {".mp4", ".webm", ".ogv", ".mkv", ".mpg", ".avi"};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EndsWithAnyCase(std::string_view name, std::string_view suffix) {
    // Without this check the subtraction below would wrap and substr would throw.
    if (name.size() < suffix.size()) return false;
    std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (LowerAscii(end[i]) != suffix[i]) return false;
    return true;
}

}  // namespace

bool IsMovieName(std::string_view name) {
    // "a.swf.bak" matches, "A.SWF" does not.
    if (name.find(".swf") != std::string_view::npos) return true;
    for (std::string_view extension : kVideoExtensions)
        if (EndsWithAnyCase(name, extension)) return true;
    return false;
}

std::string MovieResourceName(std::string_view name) {
    std::string resource = "SWF\\";
    resource += name;
    return resource;
}

}  // namespace rv::movie
