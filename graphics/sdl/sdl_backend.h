// The device layer's backend on SDL_Renderer: every SDL_Render* call of the
// plug-in is here. Textures are ARGB8888 SDL textures; blends the renderer
// cannot compose are reported through ComposesBlends so the device does them
// itself.
#pragma once

#include <SDL.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "graphics/device/render_backend.h"
#include "graphics/sdl/scaled_pictures.h"

namespace rv::graphics {

class SdlBackend final : public RenderBackend {
public:
    // Takes ownership of `renderer`.
    explicit SdlBackend(SDL_Renderer* renderer);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    const char* Name() const override { return name_; }
    int32_t MaxTextureSize() const override { return maxTexture_; }
    bool ComposesBlends() const override { return composes_; }
    // The software renderer keeps textures in zeroed surfaces; GL textures
    // start undefined.
    bool ClearsNewTextures() const override { return software_; }
    BackendTexture* CreateTexture(int32_t w, int32_t h, TextureKind kind) override;
    void DestroyTexture(BackendTexture* texture) override;
    bool Upload(BackendTexture* texture, const IntRect& area, const uint32_t* pixels, int32_t pitch) override;
    bool Fill(BackendTexture* target, const IntRect& area, uint32_t colour) override;
    bool Draw(BackendTexture* target, BackendTexture* texture, const Blend& blend, const IntRect& clip,
              const ScreenVertex* vertices, int32_t vertexCount, const int32_t* indices, int32_t indexCount) override;
    bool Read(BackendTexture* target, const IntRect& area, uint32_t* pixels, int32_t pitch) override;
    // The software renderer draws into the window's surface, which keeps
    // what it shows: parts of a back buffer shown 1:1 are copied and shown
    // alone. Otherwise the whole window is drawn and presented.
    void Present(BackendTexture* backBuffer, int32_t w, int32_t h, const IntRect* rects, int32_t count) override;
    void OutputSize(int32_t* w, int32_t* h) override;

private:
    bool UseTarget(SDL_Texture* target);
    void UseClip(const SDL_Rect* clip);
    SDL_BlendMode ModeOf(const Blend& blend) const;
    bool PresentParts(SDL_Texture* backBuffer, int32_t w, int32_t h, const IntRect* rects, int32_t count);
    // Software renderer: the scaled triangles in list_, of `source`, drawn
    // through a scaled picture; false when they cannot be.
    bool DrawScaled(SDL_Texture* target, SDL_Texture* source, const SDL_Rect& clip);
    bool DrawPicture(SDL_Texture* picture, SDL_Texture* source, int w, int h);
    // Changes with every change of the texture's pixels.
    uint64_t& Generation(SDL_Texture* texture) { return generations_[texture]; }

    SDL_Renderer* renderer_;
    const char* name_ = "";
    int32_t maxTexture_ = 0;
    bool composes_ = false;
    bool software_ = false;
    SDL_BlendMode premultiplied_;
    SDL_Texture* target_ = nullptr;  // the renderer's target as last set
    bool targetKnown_ = false;
    std::vector<SDL_Rect> parts_;
    std::vector<ScreenVertex> list_, split_, local_;  // a software draw's triangles
    std::unordered_map<SDL_Texture*, uint64_t> generations_;
    uint64_t nextGeneration_ = 0;
    std::unique_ptr<ScaledPictures> scaled_;  // software renderer only
};

}  // namespace rv::graphics
