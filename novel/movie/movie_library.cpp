/*
 * Puts the loader and player behind the library's abstract interface. The library makes a Loading,
 * whose Load turns bytes into a playing Movie. Both are heap objects that delete themselves in
 * Release, while the library itself is a static that callers must not delete.
 */
#include "novel/movie/movie_library.h"

#include <memory>
#include <new>
#include <utility>

#include "novel/movie/movie_loader.h"
#include "novel/movie/movie_player.h"

namespace rv::movie {

namespace {

class Movie final : public PlayingMovie {
public:
    explicit Movie(std::unique_ptr<MoviePlayer> player) : player_(std::move(player)) {}

    // Destroys the player too, which joins its worker; the pointer is dead afterwards.
    void Release() override { delete this; }
    void Play() override { player_->Play(); }
    void Stop() override { player_->Stop(); }
    uint64_t Advance() override { return player_->Advance(); }
    bool CopyPicture(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) override {
        return player_->CopyPicture(pixels, width, height, pitch);
    }

private:
    std::unique_ptr<MoviePlayer> player_;
};

class Loading final : public MovieLoading {
public:
    void Release() override { delete this; }  // the loader ends its thread as it goes

    PlayingMovie* Load(std::vector<uint8_t>* bytes, const MovieOptions& options) override {
        MovieSettings settings;
        settings.width = options.width;
        settings.height = options.height;
        settings.maxSize = options.maxSize;
        settings.loadTimeoutMs = options.loadTimeoutMs;
        // Blocks until the loading thread is done. The caller's vector is moved from even when the
        // load fails, and settings.sound keeps its default, true.
        std::unique_ptr<MoviePlayer> player = loader_.Load(std::move(*bytes), settings);
        return player ? new Movie(std::move(player)) : nullptr;
    }

    void Stop() override { loader_.Stop(); }

private:
    MovieLoader loader_;
};

class Library final : public MovieLibrary {
public:
    MovieLoading* NewLoading() override { return new (std::nothrow) Loading; }
};

}  // namespace

MovieLibrary* TheMovieLibrary() {
    // Built on the first call; later calls return the same object.
    static Library library;
    return &library;
}

}  // namespace rv::movie
