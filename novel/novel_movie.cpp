#include "novel/novel_movie.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "novel/method_ids.h"
#include "novel/movie/movie_name.h"
#include "novel/movie_library_finder.h"
#include "novel/services.h"
#include "platform/heap.h"

namespace rv::novel {

namespace {

// A movie that is not open and showing its first picture by then is given up.
constexpr uint32_t kLoadTimeoutMs = 5000;
// The largest movie picture edge when there is no graphics plug-in to ask.
constexpr int32_t kDefaultMaxSize = 4096;

// The bytes of the movie file "SWF\<name>" of the game data; none when it is
// missing or empty.
std::vector<uint8_t> ReadMovie(const char* name) {
    std::vector<uint8_t> bytes;
    HostServices* host = Host();
    if (!host) return bytes;
    const std::string resource = movie::MovieResourceName(name);
    void* buffer = nullptr;
    uint32_t size = 0;
    if (host->ReadResourceSized(resource.c_str(), &buffer, &size) && size > 0) {
        const auto* data = static_cast<const uint8_t*>(buffer);
        bytes.assign(data, data + size);
    }
    platform::HeapFree(buffer);
    return bytes;
}

}  // namespace

void NovelMovie::ReleaseResources() {
    NovelImage::ReleaseResources();
    loader_.reset();
    loadsEnded_ = true;
    player_.reset();
    Drop(currentCanvas_);
    Drop(previousCanvas_);
}

void NovelMovie::Update() {
    NovelImage::Update();
    // Also while hidden: the outgoing canvas goes once no transition runs.
    if (!InTransition() && previousCanvas_) Drop(previousCanvas_);
}

void NovelMovie::Draw() {
    NovelImage::Draw();
    if (!Graphics()) return;  // the canvases' pool is gone with it
    PaintMovie();
    if (!IsHidden()) DrawPair(previousCanvas_, currentCanvas_);
}

// Puts the movie's picture of the moment into the current canvas. Draw runs
// twice a frame, and a movie's pictures come slower than frames: a picture
// already painted is neither copied nor uploaded again.
void NovelMovie::PaintMovie() {
    if (!player_ || !currentCanvas_) return;
    const uint64_t number = player_->Advance();
    if (number == 0 || number == painted_) return;
    PixelContext* context = currentCanvas_->GetSurfaceDC();
    if (context && context->pixels)
        player_->CopyPicture(context->pixels, context->width, context->height, context->pitch);
    currentCanvas_->ReleaseSurfaceDC();
    painted_ = number;
}

void NovelMovie::SetImage(const char* name) {
    Drop(previousCanvas_);
    previousCanvas_ = currentCanvas_;
    currentCanvas_ = nullptr;
    // The old movie stops; its canvas keeps the last picture it painted.
    player_.reset();
    painted_ = 0;
    if (!movie::IsMovieName(name)) {
        NovelImage::SetImage(name);
        return;
    }
    // The pictures move on as for any other name, with none in the current one's place.
    NovelImage::SetImage("NULL");
    try {
        LoadMovie(name);
    } catch (const std::bad_alloc&) {
        // A movie too large to hold is one that cannot be played.
        player_.reset();
    }
}

// Host services are used here, on the main thread; the loading thread gets
// the bytes. A movie that cannot be played leaves no canvas, so nothing new
// shows, as for a picture that cannot be loaded.
void NovelMovie::LoadMovie(const char* name) {
    std::vector<uint8_t> bytes = ReadMovie(name);
    if (bytes.empty() || loadsEnded_) return;
    if (!loader_) {
        MovieLibrary* library = FindMovieLibrary();
        if (!library) return;
        loader_.reset(library->NewLoading());
        if (!loader_) return;
    }
    GraphicsService* graphics = Graphics();
    MovieOptions options{std::max(ClientWidth(), 1), std::max(ClientHeight(), 1), kDefaultMaxSize, kLoadTimeoutMs};
    if (graphics) options.maxSize = graphics->GetMaxTextureSize();
    player_.reset(loader_->Load(&bytes, options));
    if (player_ && graphics) currentCanvas_ = graphics->CreateDrawSurface(options.width, options.height);
}

void NovelMovie::PlayMove() {
    if (player_) player_->Play();
}

void NovelMovie::StopMove() {
    if (player_) player_->Stop();
}

Value* NovelMovie::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    switch (method) {
        case kSetImage: {
            Value name = Argument(args, 0);
            SetImage(name.ToText());
            break;
        }
        case kPlayMove: PlayMove(); break;
        case kStopMove: StopMove(); break;
        default: return NovelImage::CallMethod(result, method, args);
    }
    *result = Value::Integer(0);
    return result;
}

}  // namespace rv::novel
