// The PIXMOOR_INIT script object and the plug-in's GraphicsService: the
// renderer on the window plug-in's window, the screen modes, the frame's
// begin and end steps, and the pools of pictures, draw surfaces, render
// targets, fonts and cameras. At most one exists; the plug-in hands it out as
// its service and the player owns it as a script object.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "contract/graphics_service.h"
#include "contract/window_service.h"
#include "graphics/camera.h"
#include "graphics/device/device.h"
#include "graphics/device/sprite.h"
#include "graphics/draw_context.h"
#include "graphics/fonts/font_entry.h"
#include "graphics/pictures/draw_surface_entry.h"
#include "graphics/pictures/picture.h"
#include "graphics/pictures/picture_layout.h"
#include "graphics/pictures/pool.h"
#include "graphics/pictures/render_target_entry.h"
#include "graphics/sdl/display.h"
#include "graphics/text/text_engine.h"

namespace rv::graphics {

class SdlBackend;

class GraphicsObject final : public GraphicsService {
public:
    // Takes a reference on SDL's video subsystem; no device yet.
    GraphicsObject();
    ~GraphicsObject() override;
    GraphicsObject(const GraphicsObject&) = delete;
    GraphicsObject& operator=(const GraphicsObject&) = delete;

    // Makes the device on the window service's window, windowed or full
    // screen with the aspect index; failures show their message and leave no
    // device (or no sprite), and frames then draw nothing.
    void Initialise(bool windowed, int32_t aspect);

    // Script object.
    void ReleaseResources() override;
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

    // GraphicsService, in its binding order.
    GraphicsDevice* GetDevice() override { return device_.get(); }
    SpriteBatch* GetSprite() override { return sprite_.get(); }
    bool WasDeviceReset() override { return reset_; }
    void ChangeScreenMode(bool windowed, int32_t aspect) override;
    bool IsWindowed() override { return windowed_; }
    DrawSurface* CreateDrawSurface(int32_t width, int32_t height) override;
    ImageObject* LoadImageCells(const char* name, int32_t cellWidth, int32_t cellHeight) override;
    ImageObject* LoadImage(const char* name) override;
    RenderTarget* CreateRenderTarget(int32_t width, int32_t height, bool depthStencil,
                                     SurfaceFormat format) override;
    CameraObject* CreateCamera() override;
    FontObject* GetFont(int32_t size) override;
    void SetFontFace(const char* face) override;
    int32_t GetMaxTextureSize() override { return maxTextureSize_; }
    ImageObject* LoadImageSized(const char* name, int32_t width, int32_t height) override;
    void FlushSprite() override;
    int32_t GetScreenCursorX() override;
    int32_t GetScreenCursorY() override;
    DeviceSurface* GetBackBuffer() override { return backBuffer_ ? &backBufferSurface_ : nullptr; }

    // The frame bracket.
    void BeginStep();
    void EndStep();
    // The window is about to be destroyed: everything made on it goes.
    void OnWindowClosing(void* window);
    // The window the renderer draws on.
    SDL_Window* Window() const { return window_; }

private:
    class BackBufferSurface final : public DeviceSurface {
    public:
        explicit BackBufferSurface(GraphicsObject& owner) : owner_(owner) {}
        int32_t GetWidth() override;
        int32_t GetHeight() override;
        bool ReadPixels(uint32_t* pixels, int32_t pitch) override;

    private:
        GraphicsObject& owner_;
    };

    WindowService* WindowServiceNow() const;
    // Releases every pool's device objects, the sprite, the back buffer and
    // the device, in that order.
    void Release();
    // The back-buffer size for a mode (the full-screen mode search may raise
    // it); fills backWidth_ and backHeight_.
    void ChooseBackBuffer(bool windowed);
    bool ApplyScreenMode();
    bool MakeBackBuffer();
    void ResetDefaultCamera();
    void SetRenderStates();
    int32_t TestTextureSize();
    ImageObject* LoadPicture(const char* name, LoadKind kind, int32_t a, int32_t b);
    bool FillPicture(Picture* picture, const std::string& path, LoadKind kind, int32_t a, int32_t b);
    int32_t ScreenCursor(int32_t cursor, int32_t viewportOrigin, int32_t windowSize, int32_t backSize) const;
    int32_t ScreenCursorOn(bool vertical);
    static int WatchEvents(void* self, SDL_Event* event);

    DrawContext context_;
    SDL_Window* window_ = nullptr;
    bool videoReady_ = false;
    bool watching_ = false;
    std::unique_ptr<SdlBackend> backend_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Sprite> sprite_;
    Texture* backBuffer_ = nullptr;
    BackBufferSurface backBufferSurface_{*this};

    bool windowed_ = true;
    bool reset_ = true;
    bool lost_ = false;            // presenting failed: the window is put back in place
    bool presentFailed_ = false;   // the renderer reported a lost device
    int32_t maxTextureSize_ = 0;
    int32_t aspect_ = 0;
    float desktopRatio_ = 0.75f;
    DisplayFormat displayFormat_ = DisplayFormat::Xrgb8888;
    int32_t clientWidth_ = 0, clientHeight_ = 0;
    int32_t backWidth_ = 0, backHeight_ = 0;
    ModeSize fullScreenMode_{0, 0};
    FullScreenKind fullScreen_ = FullScreenKind::None;

    Pool<Picture> images_;
    Pool<DrawSurfaceEntry> surfaces_;
    Pool<RenderTargetEntry> targets_;
    Pool<Camera> cameras_;
    text::TextEngine textEngine_;
    Pool<FontEntry> fonts_;
    char faceName_[256] = {};  // CP932: the face every font is made with
    Camera defaultCamera_;
    void* readBuffer_ = nullptr;  // heap buffer for picture files, between loads
};

}  // namespace rv::graphics
