#include "graphics/sdl/sdl_backend.h"

#include "contract/graphics_device.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rv::graphics {

namespace {

SDL_Texture* Sdl(BackendTexture* texture) { return reinterpret_cast<SDL_Texture*>(texture); }
BackendTexture* Ours(SDL_Texture* texture) { return reinterpret_cast<BackendTexture*>(texture); }

SDL_BlendFactor FactorOf(uint8_t factor) {
    switch (factor) {
        case kBlendZero: return SDL_BLENDFACTOR_ZERO;
        case kBlendOne: return SDL_BLENDFACTOR_ONE;
        case kBlendSrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
        case kBlendInvSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
        case kBlendInvSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
        case kBlendInvDestAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        case kBlendDestColor: return SDL_BLENDFACTOR_DST_COLOR;
        case kBlendInvDestColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        default: return SDL_BLENDFACTOR_ZERO;
    }
}

SDL_Rect ToSdl(const IntRect& r) { return {r.x, r.y, r.w, r.h}; }

// Two triangles of one colour that make up an axis-aligned rectangle with
// corners on whole pixels: the same pixels as the rectangle itself. Its
// corners go to `out`.
bool SolidRectangle(const ScreenVertex* vertices, int32_t vertexCount, const int32_t* indices, int32_t indexCount,
                    SDL_Rect* out) {
    if (indexCount != 6) return false;
    for (int32_t i = 0; i < 6; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return false;
    const ScreenVertex& first = vertices[indices[0]];
    float left = first.x, top = first.y, right = first.x, bottom = first.y;
    for (int32_t i = 0; i < 6; ++i) {
        const ScreenVertex& v = vertices[indices[i]];
        if (v.r != first.r || v.g != first.g || v.b != first.b || v.a != first.a) return false;
        left = std::min(left, v.x), right = std::max(right, v.x);
        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    }
    if (!(left < right && top < bottom) || left != std::floor(left) || top != std::floor(top) ||
        right != std::floor(right) || bottom != std::floor(bottom) || left < -(1 << 24) || right > (1 << 24) ||
        top < -(1 << 24) || bottom > (1 << 24))
        return false;
    // Each triangle takes three distinct corners (bit 0: right, bit 1:
    // bottom); the two leave out opposite corners, so they meet on a diagonal.
    int missing[2];
    for (int t = 0; t < 2; ++t) {
        int seen = 0;
        for (int i = 0; i < 3; ++i) {
            const ScreenVertex& v = vertices[indices[3 * t + i]];
            if ((v.x != left && v.x != right) || (v.y != top && v.y != bottom)) return false;
            seen |= 1 << ((v.x == right ? 1 : 0) | (v.y == bottom ? 2 : 0));
        }
        if (__builtin_popcount(seen) != 3) return false;
        missing[t] = __builtin_ctz(~seen & 15);
    }
    if ((missing[0] ^ missing[1]) != 3) return false;
    *out = {int(left), int(top), int(right - left), int(bottom - top)};
    return true;
}

// SDL's software renderer finds texels in 32-bit fixed point: a textured
// triangle whose doubled area times the texture's longer edge passes about
// 2^30 overflows it, and it reads outside the texture (a 1024 x 1024 picture
// drawn whole crashed the player). Such triangles go to it halved along their
// longest edge until each is below half that; the halves map the texture as
// the whole does. One still too large after 16 halvings (millions of pixels
// across) is left out.
constexpr double kSoftwareTexelLimit = double(1 << 29);
constexpr int kMostHalvings = 16;

ScreenVertex Midpoint(const ScreenVertex& a, const ScreenVertex& b) {
    auto mid = [](uint8_t p, uint8_t q) { return uint8_t((unsigned(p) + unsigned(q) + 1) / 2); };
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, mid(a.r, b.r), mid(a.g, b.g), mid(a.b, b.b), mid(a.a, b.a),
            (a.u + b.u) / 2, (a.v + b.v) / 2};
}

// Twice the triangle's area in pixels.
double Cross(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    return std::abs(double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x));
}

double Squared(const ScreenVertex& a, const ScreenVertex& b) {
    return double(a.x - b.x) * double(a.x - b.x) + double(a.y - b.y) * double(a.y - b.y);
}

void AddSplit(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, double limit, int depth,
              std::vector<ScreenVertex>* out) {
    const double cross = Cross(a, b, c);
    if (!(cross > limit)) {
        out->insert(out->end(), {a, b, c});
        return;
    }
    if (depth == kMostHalvings || !std::isfinite(cross)) return;
    const double ab = Squared(a, b), bc = Squared(b, c), ca = Squared(c, a);
    if (ab >= bc && ab >= ca) {
        const ScreenVertex m = Midpoint(a, b);
        AddSplit(a, m, c, limit, depth + 1, out);
        AddSplit(m, b, c, limit, depth + 1, out);
    } else if (bc >= ca) {
        const ScreenVertex m = Midpoint(b, c);
        AddSplit(a, b, m, limit, depth + 1, out);
        AddSplit(a, m, c, limit, depth + 1, out);
    } else {
        const ScreenVertex m = Midpoint(c, a);
        AddSplit(a, b, m, limit, depth + 1, out);
        AddSplit(m, b, c, limit, depth + 1, out);
    }
}

// The list of triangles (three vertices each) with every triangle too large
// for the software renderer split, into *out; false when none needed it.
bool SplitForSoftware(int w, int h, const std::vector<ScreenVertex>& list, std::vector<ScreenVertex>* out) {
    if (std::max(w, h) <= 0) return false;
    const double limit = kSoftwareTexelLimit / double(std::max(w, h));
    bool split = false;
    for (std::size_t i = 0; i + 2 < list.size() && !split; i += 3) split = !(Cross(list[i], list[i + 1], list[i + 2]) <= limit);
    if (!split) return false;
    out->clear();
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) AddSplit(list[i], list[i + 1], list[i + 2], limit, 0, out);
    return true;
}

// True when some triangle of the list maps the texels of a w x h texture
// onto pixels other than one to one by a shift (scaled, turned, flipped or
// skewed).
bool ScalesTexels(const std::vector<ScreenVertex>& list, int w, int h) {
    constexpr float kSlack = 1.0f / 64.0f;
    for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
        const ScreenVertex& a = list[t];
        for (std::size_t k = 1; k < 3; ++k) {
            const ScreenVertex& b = list[t + k];
            if (std::fabs((b.x - a.x) - (b.u - a.u) * float(w)) > kSlack ||
                std::fabs((b.y - a.y) - (b.v - a.v) * float(h)) > kSlack)
                return true;
        }
    }
    return false;
}

// SDL's software renderer draws two triangles that make an upright rectangle
// as one copy, which, when scaled and clipped, samples from a source
// rectangle rounded anew, so its pixels move with the clip; triangles drawn
// as triangles keep their pixels under any clip. An empty triangle after each
// keeps any two from pairing up.
void KeepTrianglesApart(std::vector<ScreenVertex>* list) {
    const std::size_t triangles = list->size() / 3;
    list->resize(triangles * 6);
    for (std::size_t t = triangles; t-- > 0;) {
        const ScreenVertex corner = (*list)[3 * t];
        std::copy_backward(list->begin() + long(3 * t), list->begin() + long(3 * t + 3), list->begin() + long(6 * t + 3));
        std::fill(list->begin() + long(6 * t + 3), list->begin() + long(6 * t + 6), corner);
    }
}

}  // namespace

SdlBackend::SdlBackend(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        name_ = info.name ? info.name : "";
        maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    premultiplied_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    composes_ = SDL_SetRenderDrawBlendMode(renderer_, premultiplied_) == 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (software_) scaled_ = std::make_unique<ScaledPictures>(renderer_);
}

SdlBackend::~SdlBackend() {
    scaled_.reset();
    SDL_DestroyRenderer(renderer_);
}

BackendTexture* SdlBackend::CreateTexture(int32_t w, int32_t h, TextureKind kind) {
    if (w <= 0 || h <= 0) return nullptr;
    const int access = kind == TextureKind::Target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, w, h);
    if (!texture) return nullptr;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Generation(texture) = ++nextGeneration_;
    if (kind == TextureKind::Target && !Fill(Ours(texture), {0, 0, w, h}, 0)) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return Ours(texture);
}

void SdlBackend::DestroyTexture(BackendTexture* texture) {
    if (!texture) return;
    if (Sdl(texture) == target_) UseTarget(nullptr);
    if (scaled_) scaled_->Forget(Sdl(texture));
    generations_.erase(Sdl(texture));
    SDL_DestroyTexture(Sdl(texture));
}

bool SdlBackend::UseTarget(SDL_Texture* target) {
    if (targetKnown_ && target == target_) return true;
    if (SDL_SetRenderTarget(renderer_, target) != 0) {
        targetKnown_ = false;
        return false;
    }
    target_ = target;
    targetKnown_ = true;
    return true;
}

void SdlBackend::UseClip(const SDL_Rect* clip) { SDL_RenderSetClipRect(renderer_, clip); }

SDL_BlendMode SdlBackend::ModeOf(const Blend& blend) const {
    switch (blend.mode) {
        case BlendMode::Replace: return SDL_BLENDMODE_NONE;
        case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
        case BlendMode::Premultiplied: return premultiplied_;
        case BlendMode::Custom:
            return SDL_ComposeCustomBlendMode(FactorOf(blend.source), FactorOf(blend.destination),
                                              SDL_BLENDOPERATION_ADD, FactorOf(blend.source),
                                              FactorOf(blend.destination), SDL_BLENDOPERATION_ADD);
    }
    return SDL_BLENDMODE_BLEND;
}

bool SdlBackend::Upload(BackendTexture* texture, const IntRect& area, const uint32_t* pixels, int32_t pitch) {
    if (!texture) return false;
    const SDL_Rect rect = ToSdl(area);
    Generation(Sdl(texture)) = ++nextGeneration_;
    return SDL_UpdateTexture(Sdl(texture), &rect, pixels, pitch) == 0;
}

bool SdlBackend::Fill(BackendTexture* target, const IntRect& area, uint32_t colour) {
    if (!target || !UseTarget(Sdl(target))) return false;
    Generation(Sdl(target)) = ++nextGeneration_;
    UseClip(nullptr);
    SDL_SetRenderDrawColor(renderer_, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour),
                           uint8_t(colour >> 24));
    int w = 0, h = 0;
    SDL_QueryTexture(Sdl(target), nullptr, nullptr, &w, &h);
    if (area.x == 0 && area.y == 0 && area.w == w && area.h == h) return SDL_RenderClear(renderer_) == 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect rect = ToSdl(area);
    return SDL_RenderFillRect(renderer_, &rect) == 0;
}

bool SdlBackend::Draw(BackendTexture* target, BackendTexture* texture, const Blend& blend, const IntRect& clip,
                      const ScreenVertex* vertices, int32_t vertexCount, const int32_t* indices,
                      int32_t indexCount) {
    if (!target || !UseTarget(Sdl(target))) return false;
    Generation(Sdl(target)) = ++nextGeneration_;
    const SDL_Rect rect = ToSdl(clip);
    UseClip(&rect);
    const SDL_BlendMode mode = ModeOf(blend);
    // The software renderer fills a rectangle many times quicker than it
    // draws triangles.
    SDL_Rect solid;
    if (!texture && software_ && (blend.mode == BlendMode::Replace || blend.mode == BlendMode::Alpha) &&
        SolidRectangle(vertices, vertexCount, indices, indexCount, &solid)) {
        const ScreenVertex& v = vertices[indices[0]];
        return SDL_SetRenderDrawBlendMode(renderer_, mode) == 0 &&
               SDL_SetRenderDrawColor(renderer_, v.r, v.g, v.b, v.a) == 0 &&
               SDL_RenderFillRect(renderer_, &solid) == 0;
    }
    if (texture) {
        if (SDL_SetTextureBlendMode(Sdl(texture), mode) != 0) return false;
    } else if (SDL_SetRenderDrawBlendMode(renderer_, mode) != 0) {
        return false;
    }
    int w = 0, h = 0;
    if (software_ && texture && SDL_QueryTexture(Sdl(texture), nullptr, nullptr, &w, &h) == 0) {
        // The triangles as a list, three vertices each; SDL refuses a draw
        // with an index out of range.
        list_.clear();
        const int32_t count = indices ? indexCount : vertexCount;
        for (int32_t i = 0; i < count - count % 3; ++i) {
            const int32_t n = indices ? indices[i] : i;
            if (n < 0 || n >= vertexCount) return false;
            list_.push_back(vertices[n]);
        }
        if (SplitForSoftware(w, h, list_, &split_)) list_.swap(split_);
        if (ScalesTexels(list_, w, h)) {
            if (blend.mode == BlendMode::Alpha && DrawScaled(Sdl(target), Sdl(texture), rect)) return true;
            KeepTrianglesApart(&list_);
        }
        return list_.empty() || SDL_RenderGeometry(renderer_, Sdl(texture),
                                                   reinterpret_cast<const SDL_Vertex*>(list_.data()), int(list_.size()),
                                                   nullptr, 0) == 0;
    }
    return SDL_RenderGeometry(renderer_, Sdl(texture), reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount,
                              indices, indexCount) == 0;
}

// The triangles of local_ alone, unblended, onto transparent black.
bool SdlBackend::DrawPicture(SDL_Texture* picture, SDL_Texture* source, int w, int h) {
    KeepTrianglesApart(&local_);
    const SDL_Rect all{0, 0, w, h};
    if (!UseTarget(picture)) return false;
    UseClip(nullptr);
    return SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE) == 0 &&
           SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0) == 0 && SDL_RenderFillRect(renderer_, &all) == 0 &&
           SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE) == 0 &&
           SDL_RenderGeometry(renderer_, source, reinterpret_cast<const SDL_Vertex*>(local_.data()), int(local_.size()),
                              nullptr, 0) == 0;
}

bool SdlBackend::DrawScaled(SDL_Texture* target, SDL_Texture* source, const SDL_Rect& clip) {
    if (list_.empty()) return true;
    // One colour for the whole draw, as a copy takes one; a box on the
    // target from 0, 0 on, within which the triangles move by whole pixels
    // and so cover the same pixels with the same texels.
    const ScreenVertex& first = list_.front();
    float maxX = 0, maxY = 0, minX = first.x, minY = first.y;
    for (const ScreenVertex& v : list_) {
        if (v.r != first.r || v.g != first.g || v.b != first.b || v.a != first.a) return false;
        if (!(v.x >= 0 && v.y >= 0 && v.x < 16384 && v.y < 16384)) return false;
        minX = std::min(minX, v.x), minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
    }
    const int left = int(minX), top = int(minY);
    const int w = int(maxX) - left + 1, h = int(maxY) - top + 1;
    local_ = list_;
    for (ScreenVertex& v : local_) {
        v.x -= float(left), v.y -= float(top);
        v.r = v.g = v.b = v.a = 255;
    }
    ScaledPictures::Picture picture;
    if (!scaled_ || !scaled_->Get(source, Generation(source), local_, w, h, &picture)) return false;
    if (picture.fresh && !DrawPicture(picture.texture, source, w, h)) {
        // As the caller left things, for it to draw the triangles itself.
        scaled_->Forget(source);
        UseTarget(target);
        UseClip(&clip);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
        return false;
    }
    if (!UseTarget(target)) return false;
    UseClip(&clip);
    const SDL_Rect from{0, 0, w, h}, to{left, top, w, h};
    return SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND) == 0 &&
           SDL_SetTextureColorMod(picture.texture, first.r, first.g, first.b) == 0 &&
           SDL_SetTextureAlphaMod(picture.texture, first.a) == 0 &&
           SDL_RenderCopy(renderer_, picture.texture, &from, &to) == 0;
}

bool SdlBackend::Read(BackendTexture* target, const IntRect& area, uint32_t* pixels, int32_t pitch) {
    if (!target || !UseTarget(Sdl(target))) return false;
    const SDL_Rect rect = ToSdl(area);
    return SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
}

void SdlBackend::Present(BackendTexture* backBuffer, int32_t w, int32_t h, const IntRect* rects, int32_t count) {
    if (scaled_) scaled_->EndFrame();
    if (!UseTarget(nullptr)) return;
    UseClip(nullptr);
    if (rects && count > 0 && PresentParts(Sdl(backBuffer), w, h, rects, count)) return;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (backBuffer && w > 0 && h > 0 && outW > 0 && outH > 0) {
        // The largest rectangle of the back buffer's shape, centred.
        SDL_Rect to{0, 0, outW, outH};
        if (int64_t(outW) * h > int64_t(outH) * w) {
            to.w = int(int64_t(outH) * w / h);
            to.x = (outW - to.w) / 2;
        } else {
            to.h = int(int64_t(outW) * h / w);
            to.y = (outH - to.h) / 2;
        }
        SDL_SetTextureBlendMode(Sdl(backBuffer), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(Sdl(backBuffer), (to.w == w && to.h == h) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_RenderCopy(renderer_, Sdl(backBuffer), nullptr, &to);
    }
    SDL_RenderPresent(renderer_);
}

// The window's surface already shows the rest of the back buffer: the parts
// are copied onto it and only they are sent to the screen.
bool SdlBackend::PresentParts(SDL_Texture* backBuffer, int32_t w, int32_t h, const IntRect* rects, int32_t count) {
    SDL_Window* window = software_ ? SDL_RenderGetWindow(renderer_) : nullptr;
    int outW = 0, outH = 0;
    if (!window || !backBuffer || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW != w || outH != h)
        return false;
    parts_.clear();
    for (int32_t i = 0; i < count; ++i) {
        const IntRect part = Intersect(rects[i], {0, 0, w, h});
        if (!part.Empty()) parts_.push_back(ToSdl(part));
    }
    SDL_SetTextureBlendMode(backBuffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(backBuffer, SDL_ScaleModeNearest);
    for (const SDL_Rect& part : parts_) SDL_RenderCopy(renderer_, backBuffer, &part, &part);
    SDL_RenderFlush(renderer_);
    return SDL_UpdateWindowSurfaceRects(window, parts_.data(), int(parts_.size())) == 0;
}

void SdlBackend::OutputSize(int32_t* w, int32_t* h) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    *w = outW;
    *h = outH;
}

}  // namespace rv::graphics
