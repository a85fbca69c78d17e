#include "novel/movie/movie_loader.h"

#include <SDL.h>

#include <system_error>

namespace rv::movie {

MovieLoader::MovieLoader() {
    try {
        thread_ = std::thread(&MovieLoader::Run, this);
    } catch (const std::system_error&) {
        // No thread: the word stays 0 and no load is ever asked for.
    }
}

MovieLoader::~MovieLoader() { Stop(); }

void MovieLoader::Run() {
    int32_t starting = kEnded;
    state_.compare_exchange_strong(starting, kIdle);
    for (;;) {
        int32_t state = state_.load();
        if (state == kStopAsked) break;
        if (state == kLoadAsked) {
            loaded_ = std::make_unique<MoviePlayer>(std::move(bytes_), settings_);
            if (loaded_->WaitLoaded() == LoadState::kReady)
                loaded_->Play();
            else
                loaded_.reset();
            state_.store(kIdle);
            state_.notify_all();
            continue;
        }
        state_.wait(state);
    }
    // Starting a movie's sound made SDL keep data for this thread (its error
    // text), which it frees only for threads it made itself or when told.
    SDL_TLSCleanup();
    state_.store(kEnded);
    state_.notify_all();
}

std::unique_ptr<MoviePlayer> MovieLoader::Load(std::vector<uint8_t> bytes, const MovieSettings& settings) {
    if (!thread_.joinable() || state_.load() == kStopAsked) return nullptr;
    bytes_ = std::move(bytes);
    settings_ = settings;
    state_.store(kLoadAsked);
    state_.notify_all();
    // Waits for the thread to leave 3 (it may not have made the word 1 yet:
    // then it still sees 3 when it starts).
    for (int32_t state = kLoadAsked; state == kLoadAsked; state = state_.load()) state_.wait(kLoadAsked);
    return std::move(loaded_);
}

void MovieLoader::Stop() {
    if (!thread_.joinable()) return;
    state_.store(kStopAsked);
    state_.notify_all();
    for (int32_t state = state_.load(); state != kEnded; state = state_.load()) state_.wait(state);
    thread_.join();
}

}  // namespace rv::movie
