// The movie player as the novel plug-in sees it. It is a library of its own,
// "QnNovelMovie.so" beside QnNovel.rvl, which the plug-in loads when a movie
// name is first set, so that games without movies never load the decoders.
// Its export 1 is `MovieLibrary* GetMovieLibrary()`, the one object of the
// library, never freed. The library stays loaded until the process ends.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>
#include <vector>

namespace rv {

// What a movie is played into.
struct MovieOptions {
    int32_t width;           // the size of the pixels its pictures are given in
    int32_t height;
    int32_t maxSize;         // the largest picture width or height a movie may have
    uint32_t loadTimeoutMs;  // a movie not open by then is a failed load
};

// A movie that loaded and plays; operations on the thread that loaded it.
class PlayingMovie {
public:
    // 1. Ends the movie's threads and frees it.
    virtual void Release() = 0;
    // 2. Starts or resumes the movie's time.
    virtual void Play() = 0;
    // 3. Holds the movie's time where it is.
    virtual void Stop() = 0;
    // 4. Moves to the picture of the movie's time and returns its number,
    // counted from 1, changing only when the picture does; 0 while there is
    // none.
    virtual uint64_t Advance() = 0;
    // 5. Copies the picture Advance chose into 0xAARRGGBB pixels (`width` x
    // `height`, rows `pitch` bytes apart); false when there is none.
    virtual bool CopyPicture(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) = 0;

protected:
    ~PlayingMovie() = default;
};

// The movie object's loading thread and its state word.
class MovieLoading {
public:
    // 1. Ends the loading thread, as Stop, and frees the object.
    virtual void Release() = 0;
    // 2. Loads a movie on the loading thread, taking the bytes, and starts it
    // playing; returns once that thread is done with it: the movie, or null
    // when it cannot be played (or the thread was asked to end).
    virtual PlayingMovie* Load(std::vector<uint8_t>* bytes, const MovieOptions& options) = 0;
    // 3. Asks the thread to end and waits until it has; later loads give null.
    virtual void Stop() = 0;

protected:
    ~MovieLoading() = default;
};

class MovieLibrary {
public:
    // 1. A new loading thread; null when there is none.
    virtual MovieLoading* NewLoading() = 0;

protected:
    ~MovieLibrary() = default;
};

}  // namespace rv
