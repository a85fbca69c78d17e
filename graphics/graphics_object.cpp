/*
 * Runs the renderer on the window service's window, the screen modes, the frame and the pools of
 * drawable things. Initialise builds the backend, then the device on it, then the sprite and the
 * back buffer; Release takes them down again, with the backend last. Between BeginStep and EndStep
 * all drawing goes to the back buffer, a texture that may differ in size from the window. context_
 * passes the current device, sprite and size limits to the pooled entries, so it changes together
 * with them. SDL events mostly just set flags or ask for a redraw, and the next step acts on them.
 */
#include "graphics/graphics_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "contract/host_services.h"
#include "graphics/messages.h"
#include "graphics/method_ids.h"
#include "graphics/module_state.h"
#include "graphics/pictures/picture_file.h"
#include "graphics/pictures/picture_layout.h"
#include "graphics/pictures/picture_scaling.h"
#include "graphics/screen_modes.h"
#include "graphics/sdl/renderer_choice.h"
#include "graphics/sdl/sdl_backend.h"
#include "platform/heap.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace rv::graphics {

namespace {

// Used for context_.textureLimit when the backend reports no limit of its own (0 or less).
constexpr int32_t kSoftwareTextureLimit = 8192;
// UTF-8 here; the constructor converts it, because faceName_ is kept in CP932.
constexpr const char* kDefaultFace = "HGP創英角ﾎﾟｯﾌﾟ体";

void Error(const char* text) { platform::ShowMessage(text, nullptr); }

Value* Answer(Value* result, int32_t n) {
    *result = Value::Integer(n);
    return result;
}

}  // namespace

// The factories use context_ and textEngine_, which the class declares before the pools that need
// them. Keep that order: members are constructed in it and destroyed in reverse.
GraphicsObject::GraphicsObject()
    : images_(32, [this] { return std::make_unique<Picture>(context_); }),
      surfaces_(16, [this] { return std::make_unique<DrawSurfaceEntry>(context_); }),
      targets_(16, [this] { return std::make_unique<RenderTargetEntry>(context_); }),
      cameras_(8, [this] { return std::make_unique<Camera>(context_); }),
      fonts_(8, [this] { return std::make_unique<FontEntry>(context_, textEngine_); }),
      defaultCamera_(context_) {
    const std::string face = platform::Utf8ToCp932(kDefaultFace);
    // At most 255 bytes are copied into the zero-filled array, so the name always ends in a zero.
    std::memcpy(faceName_, face.data(), std::min(face.size(), sizeof faceName_ - 1));
    // Our own reference: the window plug-in may stop its use of video while
    // this object still has a renderer to free.
    videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // This points into the object itself, which works because the object can be neither copied nor
    // moved.
    context_.defaultCamera = &defaultCamera_;
}

GraphicsObject::~GraphicsObject() {
    // The renderer must be freed while SDL video is still up, so Release comes before the
    // reference is given back. The reference is returned only if the constructor got one.
    Release();
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Cleared only while it still names this object, so a different current object is left in
    // place.
    if (Module().current == this) Module().current = nullptr;
}

// Asks the host on each call instead of keeping the pointer. The answer is null before the host is
// known, so callers check it.
WindowService* GraphicsObject::WindowServiceNow() const {
    HostServices* host = Module().host;
    return host ? static_cast<WindowService*>(host->CallPluginExport("Window.rvl", 100)) : nullptr;
}

void GraphicsObject::Initialise(bool windowed, int32_t aspect) {
    WindowService* windowService = WindowServiceNow();
    window_ = windowService ? static_cast<SDL_Window*>(windowService->GetWindowHandle()) : nullptr;
    clientWidth_ = windowService ? windowService->GetClientWidth() : 0;
    clientHeight_ = windowService ? windowService->GetClientHeight() : 0;
    // Moves the origin by half the client size: for 640 x 480 the translation is (-320, -240),
    // which puts the middle of the client area at zero.
    context_.centring = MatrixTranslation(-float(clientWidth_) / 2.0f, -float(clientHeight_) / 2.0f, 0.0f);

    // A repeated Initialise starts from nothing: the old device and all that was made on it go
    // before the new mode is stored.
    Release();
    windowed_ = windowed;
    aspect_ = aspect;

    DesktopInfo desktop;
    if (!videoReady_ || !ReadDesktop(window_, &desktop)) return;
    displayFormat_ = ClassifyFormat(desktop.format);
    if (displayFormat_ == DisplayFormat::Unsupported) {
        Error(message::kColourDepth);
        return;
    }
    // Height over width, so 1920 x 1080 gives 0.5625. The fallback of 0.75 is the 4:3 ratio.
    desktopRatio_ = desktop.width > 0 ? float(desktop.height) / float(desktop.width) : 0.75f;

    // The back-buffer size must be settled first, since ResetDefaultCamera fits the viewport into
    // it.
    ChooseBackBuffer(windowed_);
    ResetDefaultCamera();

    SDL_Renderer* renderer = CreateRenderer(window_);
    if (!renderer) {
        Error(message::kNoDevice);
        return;
    }
    backend_ = std::make_unique<SdlBackend>(renderer);
    device_ = std::make_unique<Device>(*backend_);
    // Only the exact text "1" turns this on; an unset or different value leaves the device as it
    // was made.
    if (const char* unseen = platform::Setting(platform::kDrawWhenReadSetting); unseen && std::strcmp(unseen, "1") == 0)
        device_->DrawOnlyWhenRead();
    context_.device = device_.get();
    context_.textureLimit = backend_->MaxTextureSize() > 0 ? backend_->MaxTextureSize() : kSoftwareTextureLimit;
    // The watch holds a bare pointer to this object. watching_ records that it is installed, so
    // that Release removes it with the same function and pointer.
    watching_ = true;
    SDL_AddEventWatch(&GraphicsObject::WatchEvents, this);
    // A windowed start needs no mode change. If full screen cannot be entered, everything made so
    // far is released again.
    if (!windowed_ && !ApplyScreenMode()) {
        Error(message::kNoDevice);
        Release();
        return;
    }

    maxTextureSize_ = TestTextureSize();
    context_.maxTextureSize = maxTextureSize_;
    // The device stays, but without a sprite BeginStep returns before it opens a frame.
    if (maxTextureSize_ < 512) {
        Error(message::kTextureSize);
        return;
    }
    sprite_ = std::make_unique<Sprite>(*device_);
    context_.sprite = sprite_.get();
    SetRenderStates();
    if (!MakeBackBuffer()) Error(message::kNoBackBuffer);
}

// From 2048 down to 256, the first edge the renderer takes for a texture.
// SDL renderers report their limit, so a texture of that size is not made
// just to see (on the software renderer a 2048 x 2048 one is 16 MiB).
int32_t GraphicsObject::TestTextureSize() {
    const int32_t limit = backend_->MaxTextureSize();
    // A limit of 0 counts as unknown and leaves 2048. A limit of 1000 halves 2048 to 1024 and then
    // to 512, which still passes the check in Initialise.
    int32_t size = 2048;
    while (size > 255 && limit != 0 && size > limit) size /= 2;
    return size;
}

void GraphicsObject::ChooseBackBuffer(bool windowed) {
    // At least 1 x 1, even without a window service: the size is used to create a texture and as a
    // divisor in ScreenCursor.
    backWidth_ = std::max(clientWidth_, 1);
    backHeight_ = std::max(clientHeight_, 1);
    fullScreenMode_ = {backWidth_, backHeight_};
    if (windowed) return;
    ModeSize found;
    // If no mode fits, the client size set above stands. Either way fullScreenMode_ and the back
    // buffer have the same size.
    if (FindFullScreenMode(ListModes(window_, displayFormat_), clientWidth_, clientHeight_, aspect_, desktopRatio_,
                           &found)) {
        fullScreenMode_ = found;
        backWidth_ = found.width;
        backHeight_ = found.height;
    }
}

bool GraphicsObject::ApplyScreenMode() {
    if (!window_) return false;
    if (windowed_) {
        // Succeeds at once when the window is not full screen. If leaving fails, fullScreen_ keeps
        // its kind, so a later call can try again.
        const bool left = fullScreen_ == FullScreenKind::None || LeaveFullScreen(window_, fullScreen_);
        if (left) fullScreen_ = FullScreenKind::None;
        return left;
    }
    // Going from one full-screen mode to another leaves the old one first, using the kind it was
    // entered with, before that record is overwritten.
    if (fullScreen_ != FullScreenKind::None && !LeaveFullScreen(window_, fullScreen_)) return false;
    fullScreen_ = EnterFullScreen(window_, fullScreenMode_);
    return fullScreen_ != FullScreenKind::None;
}

bool GraphicsObject::MakeBackBuffer() {
    if (!device_) return false;
    // A back buffer of the right size is kept, so a mode change that does not alter the size makes
    // no new texture.
    if (backBuffer_ && backBuffer_->width == backWidth_ && backBuffer_->height == backHeight_) return true;
    if (backBuffer_) device_->DestroyTexture(backBuffer_);
    backBuffer_ = device_->CreateTexture(backWidth_, backHeight_, TextureKind::Target);
    device_->InvalidateScreen();
    return backBuffer_ != nullptr;
}

// Depends on windowed_ and on the client and back-buffer sizes, so it runs after any of them
// changes. The scale is not needed here; ScreenCursor calls FitViewport again to get it.
void GraphicsObject::ResetDefaultCamera() {
    defaultCamera_.Initialise(clientWidth_, clientHeight_);
    float scale = 1.0f;
    defaultCamera_.viewport = FitViewport(windowed_, backWidth_, backHeight_, clientWidth_, clientHeight_, &scale);
    defaultCamera_.UpdateCamera();
}

// Ordinary alpha blending, with depth, stencil and lighting off. BeginStep sets these again for
// each frame, so a state changed while drawing does not carry over into the next one.
void GraphicsObject::SetRenderStates() {
    if (!device_) return;
    device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device_->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device_->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    device_->SetRenderState(RenderState::ZEnable, 0);
    device_->SetRenderState(RenderState::ZWriteEnable, 0);
    device_->SetRenderState(RenderState::StencilEnable, 0);
    device_->SetRenderState(RenderState::Lighting, 0);
}

void GraphicsObject::Release() {
    // Pooled entries go first because their textures belong to the device, which must still exist
    // to destroy them.
    for (Picture* picture : images_.Order()) picture->Clear();
    for (FontEntry* font : fonts_.Order()) font->ReleaseTextures();
    for (RenderTargetEntry* target : targets_.Order()) target->Clear();
    for (DrawSurfaceEntry* surface : surfaces_.Order()) surface->Clear();
    context_.sprite = nullptr;
    sprite_.reset();
    if (backBuffer_ && device_) device_->DestroyTexture(backBuffer_);
    backBuffer_ = nullptr;
    // The shared pointer is cleared before the device goes, so pooled entries cannot reach a
    // destroyed device through context_.
    context_.device = nullptr;
    device_.reset();
    if (watching_) SDL_DelEventWatch(&GraphicsObject::WatchEvents, this);
    watching_ = false;
    // The device refers to the backend, so the backend may go only after it.
    backend_.reset();
    maxTextureSize_ = 0;
    context_.maxTextureSize = 0;
    platform::HeapFree(readBuffer_);
    readBuffer_ = nullptr;
}

void GraphicsObject::ReleaseResources() { Release(); }

void GraphicsObject::OnWindowClosing(void* window) {
    // Closing some other window changes nothing. For our own, the renderer goes while the window
    // still exists, and window_ is cleared so that no later SDL call uses it.
    if (window && window == window_) {
        Release();
        window_ = nullptr;
    }
}

int GraphicsObject::WatchEvents(void* self, SDL_Event* event) {
    auto* graphics = static_cast<GraphicsObject*>(self);
    // Release drops the device before it removes the watch, so an event arriving in between must
    // stop here.
    if (!graphics->device_) return 0;
    switch (event->type) {
        case SDL_WINDOWEVENT:
            if (graphics->window_ && event->window.windowID == SDL_GetWindowID(graphics->window_)) {
                switch (event->window.event) {
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // What the window shows must be drawn again.
                        graphics->device_->InvalidateScreen();
                        break;
                    default: break;
                }
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            // SDL sends this when the contents of render targets are lost. The targets are reset,
            // and WasDeviceReset answers true until the next BeginStep.
            for (RenderTargetEntry* target : graphics->targets_.Order()) target->Reset();
            graphics->reset_ = true;
            graphics->device_->InvalidateScreen();
            break;
        // Only noted here, inside SDL's callback; EndStep makes the mode change once the frame is
        // closed.
        case SDL_RENDER_DEVICE_RESET: graphics->presentFailed_ = true; break;
        default: break;
    }
    // SDL ignores what an event watch returns, so 0 does not filter the event out.
    return 0;
}

// ---- screen modes ----

void GraphicsObject::ChangeScreenMode(bool windowed, int32_t aspect) {
    // Without a device there is nothing to switch; the values are only stored, so IsWindowed
    // reports the new choice.
    if (!device_) {
        windowed_ = windowed;
        aspect_ = aspect;
        return;
    }
    if (sprite_) sprite_->Reset();
    windowed_ = windowed;
    aspect_ = aspect;
    // Sizes come before ApplyScreenMode, which enters fullScreenMode_, and before MakeBackBuffer
    // and ResetDefaultCamera, which use the new back-buffer size.
    ChooseBackBuffer(windowed_);
    if (!ApplyScreenMode()) {
        Error(message::kScreenModeFailed);
        // The run cannot go on in an unknown screen mode, so the host is asked to quit and the
        // remaining steps are skipped.
        if (Module().host) Module().host->RequestQuit();
        return;
    }
    WindowService* windowService = WindowServiceNow();
    if (windowed_ && windowService) windowService->ApplyWindowSize();
    // The handle is read again in case the service now has another window; a null answer keeps the
    // old one.
    if (windowService) {
        auto* window = static_cast<SDL_Window*>(windowService->GetWindowHandle());
        if (window) window_ = window;
    }
    if (!MakeBackBuffer()) Error(message::kNoBackBuffer);
    for (RenderTargetEntry* target : targets_.Order()) target->Reset();
    SetRenderStates();
    ResetDefaultCamera();
    device_->InvalidateScreen();
    reset_ = true;
}

// ---- the frame ----

void GraphicsObject::BeginStep() {
    // Follows a fallback to windowed mode in EndStep: the window service is asked to restore the
    // window's size. A position of (0, 0) counts as not yet done and is tried again, while (0, 5)
    // is accepted.
    if (lost_) {
        if (WindowService* windowService = WindowServiceNow()) windowService->ApplyWindowSize();
        lost_ = false;
        int x = 0, y = 0;
        if (window_) SDL_GetWindowPosition(window_, &x, &y);
        // Still in the corner: try again next frame.
        if (x < 1 && y < 1) lost_ = true;
    }
    // Cleared even when nothing can be drawn, so a reset is reported up to the start of the next
    // step and no longer.
    reset_ = false;
    if (!device_ || !sprite_ || !backBuffer_) return;
    // The back buffer becomes the target before the clear, which would otherwise not apply to it.
    // The sprite batch opened below stays open until EndStep or FlushSprite ends it.
    device_->BeginFrame(backBuffer_);
    device_->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0, 1.0f, 0);
    sprite_->Reset();
    sprite_->Begin(kSpriteObjectSpace);
    defaultCamera_.ApplyCamera();
    SetRenderStates();
    device_->SetTransform(TransformKind::World, &context_.centring);
}

void GraphicsObject::EndStep() {
    if (!device_) return;
    // The batch is ended while the frame is still open, so its drawing belongs to this frame.
    if (sprite_) sprite_->End();
    device_->EndFrame();
    if (presentFailed_) {
        presentFailed_ = false;
        // After a lost device the game falls back to a window and keeps its aspect index; lost_
        // has the next BeginStep put the window right.
        ChangeScreenMode(true, aspect_);
        lost_ = true;
    }
}

// Ends the running batch and begins another, so that EndStep still finds one open. The vertex
// format and the world transform are set again in between, since direct drawing may have changed
// them.
void GraphicsObject::FlushSprite() {
    if (!sprite_ || !device_) return;
    sprite_->End();
    device_->SetVertexFormat(kFvfXyz | kFvfDiffuse | kFvfTex1);
    device_->SetTransform(TransformKind::World, &context_.centring);
    sprite_->Begin(kSpriteObjectSpace);
}

// ---- the cursor ----

int32_t GraphicsObject::ScreenCursor(int32_t cursor, int32_t viewportOrigin, int32_t windowSize,
                                     int32_t backSize) const {
    // In a window the back buffer has the client's size, so only the viewport's origin is taken
    // off.
    if (windowed_) return cursor - viewportOrigin;
    float scale = 1.0f;
    FitViewport(false, backWidth_, backHeight_, clientWidth_, clientHeight_, &scale);
    // The window shows the back buffer scaled to fit; cursor positions are
    // window pixels.
    float position = float(cursor);
    if (windowSize > 0 && backSize > 0 && windowSize != backSize) {
        int32_t outW = 0, outH = 0;
        if (backend_) backend_->OutputSize(&outW, &outH);
        // Example: a 640 x 480 back buffer on a 1920 x 1080 output has fit min(3, 2.25) = 2.25 and
        // is shown 1440 wide, with 240 on each side. Cursor x 960 becomes (960 - 240) / 2.25 =
        // 320, the middle. An unknown output size counts as a fit of 1.
        const float fit = std::min(outW > 0 ? float(outW) / float(backWidth_) : 1.0f,
                                   outH > 0 ? float(outH) / float(backHeight_) : 1.0f);
        const float shown = float(backSize) * fit;
        position = (position - (float(windowSize) - shown) / 2.0f) / fit;
    }
    return GameCoordinate(position, viewportOrigin, scale);
}

int32_t GraphicsObject::GetScreenCursorX() { return ScreenCursorOn(false); }

int32_t GraphicsObject::GetScreenCursorY() { return ScreenCursorOn(true); }

int32_t GraphicsObject::ScreenCursorOn(bool vertical) {
    WindowService* windowService = WindowServiceNow();
    if (!windowService) return 0;
    int w = 0, h = 0;
    // Without a window the size stays 0, and ScreenCursor then skips its window scaling.
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    if (vertical)
        return ScreenCursor(windowService->GetCursorY(), int32_t(defaultCamera_.viewport.y), h, backHeight_);
    return ScreenCursor(windowService->GetCursorX(), int32_t(defaultCamera_.viewport.x), w, backWidth_);
}

// ---- pools ----

CameraObject* GraphicsObject::CreateCamera() {
    Camera* camera = cameras_.TakeFree();
    if (!camera) return nullptr;
    camera->Initialise(clientWidth_, clientHeight_);
    // The count marks the camera as in use, so it is raised only once the camera is ready to hand
    // out.
    ++camera->useCount;
    return camera;
}

// The font of that size; else the least recently used entry made again at
// that size (fonts are never counted as used, so every entry qualifies).
FontObject* GraphicsObject::GetFont(int32_t size) {
    if (FontEntry* found = fonts_.Take([size](const FontEntry& f) { return f.Size() == size; }))
        return found;
    FontEntry* font = fonts_.TakeFree();
    if (!font) return nullptr;
    font->CreateFontFace(size, faceName_);
    return font;
}

// Every entry takes the face, those handed out included; an entry that never
// had a size is made at size 0.
void GraphicsObject::SetFontFace(const char* face) {
    if (!face) return;
    // Longer names are cut to 255 bytes to leave room for the final zero. The stored name also
    // serves fonts that GetFont makes later.
    const std::size_t n = strnlen(face, sizeof faceName_ - 1);
    std::memcpy(faceName_, face, n);
    faceName_[n] = 0;
    for (FontEntry* font : fonts_.Order()) font->TakeFace(faceName_);
}

DrawSurface* GraphicsObject::CreateDrawSurface(int32_t width, int32_t height) {
    DrawSurfaceEntry* surface = surfaces_.TakeFree();
    // If Make fails the count is not raised, so the entry stays free for another request.
    if (!surface || !surface->Make(width, height)) return nullptr;
    ++surface->useCount;
    return surface;
}

RenderTarget* GraphicsObject::CreateRenderTarget(int32_t width, int32_t height, bool, SurfaceFormat format) {
    RenderTargetEntry* target = targets_.TakeFree();
    if (!target) return nullptr;
    if (!target->Make(width, height, format)) Error(message::kNoRenderTarget);
    // A new target starts out fully transparent instead of showing whatever its memory held.
    if (target->BeginRender()) {
        target->ClearTarget(0);
        target->EndRender();
    }
    ++target->useCount;
    return target;
}

ImageObject* GraphicsObject::LoadImage(const char* name) { return LoadPicture(name, LoadKind::Whole, 0, 0); }

ImageObject* GraphicsObject::LoadImageCells(const char* name, int32_t cellWidth, int32_t cellHeight) {
    return LoadPicture(name, LoadKind::Cells, cellWidth, cellHeight);
}

ImageObject* GraphicsObject::LoadImageSized(const char* name, int32_t width, int32_t height) {
    return LoadPicture(name, LoadKind::Sized, width, height);
}

ImageObject* GraphicsObject::LoadPicture(const char* name, LoadKind kind, int32_t a, int32_t b) {
    if (!name) return nullptr;
    // The name alone is the key, compared in full and without the Img folder; the kind and the
    // sizes matter only when the file is first loaded. Entries without a texture do not match, so
    // pictures dropped by Release are loaded again.
    if (Picture* found = images_.Take([name](const Picture& p) { return p.texture && p.fullName == name; })) {
        ++found->useCount;
        return found;
    }
    Picture* picture = images_.TakeFree();
    if (!picture) return nullptr;
    // The entry may still hold an older picture, which is dropped before anything new is filled
    // in.
    picture->Clear();
    if (!device_) return nullptr;
    const std::string path = std::string("Img\\") + name;
    const bool loaded = FillPicture(picture, path, kind, a, b);
    // The file's bytes are needed only inside FillPicture, so the buffer is freed whether or not
    // the load succeeded.
    platform::HeapFree(readBuffer_);
    readBuffer_ = nullptr;
    if (!loaded) {
        picture->Clear();
        return nullptr;
    }
    // The fixed-size name may be cut short; fullName keeps all of it, and the search above relies
    // on that one.
    const std::size_t n = strnlen(name, sizeof picture->name - 1);
    std::memcpy(picture->name, name, n);
    picture->name[n] = 0;
    picture->fullName = name;
    ++picture->useCount;
    return picture;
}

// Returns false at the first step that fails and may leave the picture half filled; LoadPicture
// then clears it.
bool GraphicsObject::FillPicture(Picture* picture, const std::string& path, LoadKind kind, int32_t a, int32_t b) {
    HostServices* host = Module().host;
    std::string extension;
    const PictureKind format = KindOfName(path, &extension);
    uint32_t length = 0;
    // The file is read before its type is judged, so a missing or empty file fails without a
    // message, and only one that exists can be reported as unsupported.
    if (!host || !host->ReadResourceSized(path.c_str(), &readBuffer_, &length) || length == 0) return false;
    if (format == PictureKind::Unsupported) {
        platform::ShowMessage(platform::Cp932ToUtf8(extension).c_str(), message::kUnsupportedFormat);
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(readBuffer_);
    int32_t width = 0, height = 0;
    if (!ReadPictureSize(format, data, length, &width, &height)) return false;
    // The layout needs only the size from the file's header, so it is worked out before the pixels
    // are decoded.
    const PictureLayout layout = LayOutPicture(width, height, kind, a, b, maxTextureSize_);
    picture->width = layout.width;
    picture->height = layout.height;
    picture->uExtent = layout.uExtent;
    picture->vExtent = layout.vExtent;
    picture->cellWidth = layout.cellWidth;
    picture->cellHeight = layout.cellHeight;
    const int32_t textureWidth = layout.textureWidth, textureHeight = layout.textureHeight;
    Pixels pixels;
    if (!DecodePicture(format, data, length, width, height, &pixels)) return false;
    picture->texture = device_->CreateTexture(textureWidth, textureHeight, TextureKind::Static);
    if (!picture->texture) return false;
    // A scaled picture fills its whole texture, with 4 bytes per texel in each row. Otherwise the
    // pixels keep their size and uExtent and vExtent come from the layout.
    if (layout.scaled) {
        std::vector<uint32_t> texels;
        return ScalePixels(pixels, textureWidth, textureHeight, &texels) &&
               device_->Upload(picture->texture, texels.data(), textureWidth * 4);
    }
    // The picture in the top-left corner, transparent around it.
    return device_->UploadPadded(picture->texture, pixels.argb.data(), width, height);
}

// ---- script methods ----

Value* GraphicsObject::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    // Nothing thrown while arguments are read or a method runs may reach the script host; the
    // script gets 0 instead.
    try {
        switch (method) {
            case kScreenMode: {
                // Without an argument the call toggles the mode. The answer is read after the
                // change: 1 for windowed, 0 for full screen.
                bool windowed = !windowed_;
                if (ArgumentCount(args) >= 1) {
                    Value flag = Argument(args, 0);
                    windowed = flag.ToInteger() != 0;
                }
                ChangeScreenMode(windowed, aspect_);
                return Answer(result, windowed_ ? 1 : 0);
            }
            case kFont: {
                Value face = Argument(args, 0);
                SetFontFace(face.ToText());
                return Answer(result, 0);
            }
            case kViewType: {
                Value type = Argument(args, 0);
                // Other numbers are pulled into range: -3 becomes 0 and 5 becomes 1.
                defaultCamera_.viewType = std::clamp(type.ToInteger(), 0, 1);
                defaultCamera_.UpdateCamera();
                return Answer(result, 0);
            }
            case kSetAspect: {
                Value index = Argument(args, 0);
                const int32_t aspect = index.ToInteger();
                // In a window the index is only stored, and kScreenMode passes it on at the next
                // switch. In full screen a new index changes the mode at once, and the same index
                // does nothing.
                if (windowed_) aspect_ = aspect;
                else if (aspect != aspect_) ChangeScreenMode(false, aspect);
                return Answer(result, 0);
            }
            default: return Answer(result, 0);
        }
    } catch (...) {
        return Answer(result, 0);
    }
}

// ---- the back buffer as a surface ----

int32_t GraphicsObject::BackBufferSurface::GetWidth() { return owner_.backBuffer_ ? owner_.backBuffer_->width : 0; }
int32_t GraphicsObject::BackBufferSurface::GetHeight() { return owner_.backBuffer_ ? owner_.backBuffer_->height : 0; }
bool GraphicsObject::BackBufferSurface::ReadPixels(uint32_t* pixels, int32_t pitch) {
    return owner_.device_ && owner_.device_->ReadTarget(owner_.backBuffer_, pixels, pitch);
}

}  // namespace rv::graphics
