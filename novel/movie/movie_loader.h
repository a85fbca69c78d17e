// The movie object's loading thread and the state word it shares with the
// main thread. The word is 0 when the thread has ended, 1 while it is idle, 2
// when the main thread asks it to end and 3 when the main thread asks for a
// load. Only the main thread writes 2 and 3, only the loading thread writes 1
// and 0: the main thread writes 3 only when the word is not 2 and then waits
// until the thread has left 3; it writes 2 and waits for 0. What a load needs
// is handed over before 3 is written, and its result before 1 is.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "novel/movie/movie_player.h"

namespace rv::movie {

class MovieLoader {
public:
    enum State : int32_t { kEnded = 0, kIdle = 1, kStopAsked = 2, kLoadAsked = 3 };

    // Starts the loading thread.
    MovieLoader();
    // Ends the thread (as Stop) before anything it uses goes.
    ~MovieLoader();
    MovieLoader(const MovieLoader&) = delete;
    MovieLoader& operator=(const MovieLoader&) = delete;

    // Main thread: loads a movie on the loading thread and starts it playing;
    // returns once that thread is done with it: the movie, playing, or null
    // when it cannot be played (or the thread was asked to end).
    std::unique_ptr<MoviePlayer> Load(std::vector<uint8_t> bytes, const MovieSettings& settings);
    // Main thread: asks the thread to end and waits until it has.
    void Stop();
    int32_t GetState() const { return state_.load(); }

private:
    void Run();

    std::atomic<int32_t> state_{kEnded};
    // The load asked for and its result, each owned by one side at a time.
    std::vector<uint8_t> bytes_;
    MovieSettings settings_;
    std::unique_ptr<MoviePlayer> loaded_;
    std::thread thread_;  // last: starts when everything above is there
};

}  // namespace rv::movie
