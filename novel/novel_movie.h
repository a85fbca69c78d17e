// QNFLASH: a QNIMAGE that can also show a movie. SetImage with a movie name
// (movie::IsMovieName) reads the movie from the game data, has the loading
// thread open and start it, and returns once it plays or has failed. Each
// draw pass puts the movie's picture of the moment into the current canvas,
// a draw surface of the window's client size, which is drawn like the
// picture: with its position, opacity and transitions. A movie replaced
// while a transition runs leaves on its canvas, showing the last picture it
// painted, as an outgoing picture does. Hide stops the drawing only: the
// movie plays on and is still painted. The canvases are the graphics
// plug-in's pool entries; this object holds one use of each.
#pragma once

#include <cstdint>
#include <memory>

#include "contract/movie_library.h"
#include "novel/novel_image.h"

namespace rv::novel {

class NovelMovie final : public NovelImage {
public:
    NovelMovie() = default;

    void ReleaseResources() override;
    void Update() override;
    // Draws the pictures, paints the movie into its canvas (also while
    // hidden), then draws the outgoing and the current canvas.
    void Draw() override;
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

    // Script methods.
    // The current canvas becomes the outgoing one and the movie playing
    // stops. A movie name moves the pictures on as well and loads that
    // movie, playing, before it returns; any other name is QNIMAGE's.
    void SetImage(const char* name);
    void PlayMove();
    void StopMove();

private:
    void LoadMovie(const char* name);
    void PaintMovie();

    struct Release {
        template <typename T>
        void operator()(T* movieObject) const {
            movieObject->Release();
        }
    };

    DrawSurface* currentCanvas_ = nullptr;
    DrawSurface* previousCanvas_ = nullptr;
    std::unique_ptr<PlayingMovie, Release> player_;
    uint64_t painted_ = 0;  // the number of the movie's picture in the current canvas, 0 for none
    bool loadsEnded_ = false;  // the resources are released: no more loads
    // The loading thread, from the movie library, made with the first movie
    // name. Last, so that its thread ends first when the object goes, before
    // anything a load uses.
    std::unique_ptr<MovieLoading, Release> loader_;
};

}  // namespace rv::novel
