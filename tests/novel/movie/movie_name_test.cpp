/*
 * Checks which names count as movies and what resource a movie is read from, by comparing the two
 * functions' results with fixed expectations.
 */
#include "novel/movie/movie_name.h"

#include <gtest/gtest.h>

namespace rv::movie {
namespace {

struct NameCase {
    const char* name;
    bool movie;
};

TEST(MovieName, SwfAnywhereWithItsCaseAndVideoExtensionsAtTheEndInAnyCase) {
    // The dot is part of the extension and nothing need precede it: .avi counts, mp4 does not.
    const NameCase cases[] = {
        {"op.swf", true},       {"op.swf.bak", true},  {"a.swfx", true},     {"op.SWF", false},
        {"op.Swf", false},      {"ed.mp4", true},      {"ED.MP4", true},     {"a.WebM", true},
        {"a.ogv", true},        {"a.mkv", true},       {"a.mpg", true},      {"a.AVI", true},
        {"a.mp4.png", false},   {"mp4", false},        {"a.mpeg", false},    {"a.png", false},
        {"", false},            {".avi", true},        {"\x83\x5c.mkv", true},  // a two-byte name
    };
    for (const NameCase& c : cases) EXPECT_EQ(IsMovieName(c.name), c.movie) << c.name;
}

TEST(MovieName, MoviesAreReadFromTheSwfFolder) {
    EXPECT_EQ(MovieResourceName("op.swf"), "SWF\\op.swf");
}

}  // namespace
}  // namespace rv::movie
