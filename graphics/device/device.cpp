/*
 * Turns draw calls into clipped triangles and decides when they reach the backend. A draw call
 * passes through DrawVertices, which transforms it into scratch_, then Submit, which settles the
 * blend and the colour form, then Emit, which records it into pass_, draws it at once or blends it
 * on the CPU. EndFrame compares pass_ with onScreen_ to draw all, part or nothing. Code that
 * writes a texture calls BeforeChange first, so that passes reading the old pixels are drawn in
 * time, and then gives the texture a new content number, by which stale copies and writes from
 * outside the passes are noticed.
 */
#include "graphics/device/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/device/vertex_pipeline.h"

namespace rv::graphics {

namespace {

// Adding 127 rounds to the nearest value: 200 at alpha 127 gives 25527 / 255 = 100, where dividing
// 25400 alone gives 99.
uint8_t Premultiply(uint8_t c, uint8_t a) { return uint8_t((unsigned(c) * a + 127) / 255); }

uint8_t Unpremultiply(uint8_t c, uint8_t a) {
    if (a == 0) return 0;
    // A colour above its alpha has no straight form, so the result stops at 255: 200 at alpha 100
    // would give 510. Within range, 100 at alpha 128 gives 25564 / 128 = 199.
    return uint8_t(std::min(255u, (unsigned(c) * 255 + a / 2) / a));
}

uint32_t PremultiplyPixel(uint32_t p) {
    const uint8_t a = uint8_t(p >> 24);
    return uint32_t(a) << 24 | uint32_t(Premultiply(uint8_t(p >> 16), a)) << 16 |
           uint32_t(Premultiply(uint8_t(p >> 8), a)) << 8 | Premultiply(uint8_t(p), a);
}

uint32_t UnpremultiplyPixel(uint32_t p) {
    const uint8_t a = uint8_t(p >> 24);
    return uint32_t(a) << 24 | uint32_t(Unpremultiply(uint8_t(p >> 16), a)) << 16 |
           uint32_t(Unpremultiply(uint8_t(p >> 8), a)) << 8 | Unpremultiply(uint8_t(p), a);
}

// A blend factor for one channel: s and d are the source and target pixels
// as 0..1 values, `c` the channel (3 = alpha, whose colour factors read alpha).
float Factor(uint8_t factor, const float* s, const float* d, int c) {
    switch (factor) {
        case kBlendZero: return 0.0f;
        case kBlendOne: return 1.0f;
        case kBlendSrcColor: return s[c];
        case kBlendInvSrcColor: return 1.0f - s[c];
        case kBlendSrcAlpha: return s[3];
        case kBlendInvSrcAlpha: return 1.0f - s[3];
        case kBlendDestAlpha: return d[3];
        case kBlendInvDestAlpha: return 1.0f - d[3];
        case kBlendDestColor: return d[c];
        case kBlendInvDestColor: return 1.0f - d[c];
        // An unlisted factor counts as zero, so its side of the blend adds nothing.
        default: return 0.0f;
    }
}

// The order is red, green, blue, alpha, although the pixel has alpha in its top byte; Factor
// relies on finding alpha at 3.
void Channels(uint32_t p, float* out) {
    out[0] = float((p >> 16) & 0xFF) / 255.0f;
    out[1] = float((p >> 8) & 0xFF) / 255.0f;
    out[2] = float(p & 0xFF) / 255.0f;
    out[3] = float(p >> 24) / 255.0f;
}

}  // namespace

// The backend is held by reference and used again in the destructor, so it must outlive the
// device. Blending starts as ordinary alpha blending; the remaining states start at 0.
Device::Device(RenderBackend& backend) : backend_(backend) {
    std::fill(std::begin(states_), std::end(states_), 0u);
    states_[int(RenderState::AlphaBlendEnable)] = 1;
    states_[int(RenderState::SrcBlend)] = kBlendSrcAlpha;
    states_[int(RenderState::DestBlend)] = kBlendInvSrcAlpha;
    world_ = view_ = projection_ = MatrixIdentity();
}

// Only the scratch target is freed here. Textures made by CreateTexture have to go through
// DestroyTexture while the device still exists.
Device::~Device() {
    if (compositeScratch_) backend_.DestroyTexture(compositeScratch_);
}

void Device::SetRenderState(RenderState state, uint32_t value) {
    const int index = int(state);
    // A number below 1 or past the array is ignored here and reads as 0 in GetRenderState.
    if (index >= 1 && index < int(std::size(states_))) states_[index] = value;
}

uint32_t Device::GetRenderState(RenderState state) {
    const int index = int(state);
    return index >= 1 && index < int(std::size(states_)) ? states_[index] : 0;
}

void Device::SetTexture(uint32_t stage, DeviceTexture* texture) {
    // Every DeviceTexture is one of this device's.
    if (stage == 0) texture_ = static_cast<Texture*>(texture);
}

void Device::SetTransform(TransformKind kind, const Matrix* matrix) {
    if (!matrix) return;
    switch (kind) {
        case TransformKind::World: world_ = *matrix; break;
        case TransformKind::View: view_ = *matrix; break;
        case TransformKind::Projection: projection_ = *matrix; break;
    }
}

void Device::GetTransform(TransformKind kind, Matrix* out) {
    if (!out) return;
    switch (kind) {
        case TransformKind::World: *out = world_; break;
        case TransformKind::View: *out = view_; break;
        case TransformKind::Projection: *out = projection_; break;
    }
}

void Device::SetViewport(const Viewport* viewport) {
    if (viewport) viewport_ = *viewport;
}

void Device::GetViewport(Viewport* out) {
    if (out) *out = viewport_;
}

// Multiplied anew at each call, so a transform set between two draws takes effect without any flag
// to keep.
Matrix Device::WorldViewProjection() const { return MatrixMultiply(MatrixMultiply(world_, view_), projection_); }

IntRect Device::ClipRect() const {
    if (!target_) return {0, 0, 0, 0};
    // Each value is capped at half of INT32_MAX before the cast, so none turns negative and x +
    // width still fits in 32 bits.
    const IntRect view{int32_t(std::min<uint32_t>(viewport_.x, INT32_MAX / 2)),
                       int32_t(std::min<uint32_t>(viewport_.y, INT32_MAX / 2)),
                       int32_t(std::min<uint32_t>(viewport_.width, INT32_MAX / 2)),
                       int32_t(std::min<uint32_t>(viewport_.height, INT32_MAX / 2))};
    return Intersect(view, {0, 0, target_->width, target_->height});
}

// ---- textures ----

Texture* Device::CreateTexture(int32_t width, int32_t height, TextureKind kind) {
    BackendTexture* handle = backend_.CreateTexture(width, height, kind);
    if (!handle) return nullptr;
    auto* texture = new Texture();
    texture->handle = handle;
    texture->width = width;
    texture->height = height;
    texture->kind = kind;
    texture->usedWidth = width;
    texture->usedHeight = height;
    texture->premultiplied = kind == TextureKind::Target;
    texture->content = NextContent();
    return texture;
}

void Device::DestroyTexture(Texture* texture) {
    if (!texture) return;
    // Comes before anything is freed, because a pass that reads this texture must be drawn while
    // its handle still exists.
    BeforeChange(texture);
    if (texture_ == texture) texture_ = nullptr;
    if (target_ == texture) target_ = nullptr;
    // PopTarget would otherwise bring back a pointer to the deleted texture; with null, drawing
    // does nothing.
    for (SavedTarget& saved : targets_)
        if (saved.target == texture) saved.target = nullptr;
    // The frame cannot go on without its back buffer, so the recorded pass and one still waiting
    // are given up. onScreen_ may stay: another back buffer has another content number, so
    // EndFrame will not compare against it.
    if (backBuffer_ == texture) {
        backBuffer_ = nullptr;
        passWaiting_ = false;
        frame_ = FrameState::Outside;
        pass_.Clear();
    }
    backend_.DestroyTexture(texture->handle);
    if (texture->straight) backend_.DestroyTexture(texture->straight);
    delete texture;
}

bool Device::Upload(Texture* texture, const uint32_t* pixels, int32_t pitch) {
    return texture && UploadArea(texture, {0, 0, texture->width, texture->height}, pixels, pitch);
}

bool Device::UploadArea(Texture* texture, const IntRect& area, const uint32_t* pixels, int32_t pitch) {
    if (!texture || area.Empty()) return false;
    BeforeChange(texture);
    const bool done = backend_.Upload(texture->handle, area, pixels, pitch);
    // Done even when the backend reports failure, so that copies of the old pixels count as stale.
    texture->Change(NextContent(), area);
    texture->fresh = false;
    return done;
}

bool Device::UploadPadded(Texture* texture, const uint32_t* pixels, int32_t width, int32_t height) {
    if (!texture || width > texture->width || height > texture->height) return false;
    BeforeChange(texture);
    // If nothing was uploaded yet and the backend clears new textures, the border is zero already
    // and needs no upload.
    const bool clear = texture->fresh && backend_.ClearsNewTextures();
    bool done = backend_.Upload(texture->handle, {0, 0, width, height}, pixels, width * 4);
    const int32_t right = texture->width - width, below = texture->height - height;
    if (!clear && (right > 0 || below > 0)) {
        // One block of zeros serves both strips, so it has the size of the larger. A 100 x 50
        // image in a 128 x 64 texture leaves 28 x 50 = 1400 pixels on the right and 128 x 14 =
        // 1792 below, so 1792 are allocated.
        std::vector<uint32_t> zeros(std::size_t(std::max(right * height, texture->width * below)), 0u);
        if (right > 0) done &= backend_.Upload(texture->handle, {width, 0, right, height}, zeros.data(), right * 4);
        if (below > 0)
            done &= backend_.Upload(texture->handle, {0, height, texture->width, below}, zeros.data(),
                                    texture->width * 4);
    }
    texture->Change(NextContent(), {0, 0, texture->width, texture->height});
    texture->fresh = false;
    return done;
}

void Device::FillTarget(Texture* target, Color colour) {
    if (!target) return;
    BeforeChange(target);
    backend_.Fill(target->handle, {0, 0, target->width, target->height}, PremultiplyPixel(colour));
    target->Change(NextContent(), {0, 0, target->width, target->height});
}

bool Device::ReadTarget(Texture* target, uint32_t* pixels, int32_t pitch) {
    if (!target || target->kind != TextureKind::Target) return false;
    // A waiting pass has not reached the back buffer yet, and the read would miss its pixels.
    if (target == backBuffer_) DrawWaitingPass();
    return backend_.Read(target->handle, {0, 0, target->width, target->height}, pixels, pitch);
}

BackendTexture* Device::StraightCopy(Texture* texture) {
    if (!texture->straight) {
        texture->straight = backend_.CreateTexture(texture->width, texture->height, TextureKind::Static);
        if (!texture->straight) return nullptr;
        // Content numbers start at 1, so 0 matches none and the first call goes on to copy.
        texture->straightContent = 0;
    }
    if (texture->straightContent != texture->content) {
        const IntRect used{0, 0, std::clamp(texture->usedWidth, 1, texture->width),
                           std::clamp(texture->usedHeight, 1, texture->height)};
        // Only what changed since the last copy, where that is known.
        IntRect area = used, changed;
        // Copying only the change is right just while the used area is the same: if it grew,
        // pixels that were never copied would lie outside the changed rectangle.
        if (texture->straightUsed == used && texture->ChangedSince(texture->straightContent, &changed))
            area = Intersect(changed, used);
        const std::size_t count = std::size_t(std::max(area.w, 0)) * std::size_t(std::max(area.h, 0));
        if (count > 0) {
            if (straightPixels_.size() < count) straightPixels_.resize(count);
            if (!backend_.Read(texture->handle, area, straightPixels_.data(), area.w * 4)) return nullptr;
            for (std::size_t i = 0; i < count; ++i) {
                uint32_t& p = straightPixels_[i];
                const uint32_t a = p >> 24;
                // At alpha 255 both forms have the same colours, and at alpha 0 there is no colour
                // to recover.
                if (a != 0 && a != 255) p = UnpremultiplyPixel(p);
            }
            backend_.Upload(texture->straight, area, straightPixels_.data(), area.w * 4);
        }
        // Reached only when the read succeeded, so after a failed read the next call tries again.
        texture->straightContent = texture->content;
        texture->straightUsed = used;
    }
    return texture->straight;
}

// ---- frame and targets ----

void Device::BeginFrame(Texture* backBuffer) {
    // Targets still pushed from earlier are dropped and the viewport is reset to the whole back
    // buffer. A null back buffer opens no frame, and drawing then does nothing.
    backBuffer_ = backBuffer;
    targets_.clear();
    target_ = backBuffer;
    frame_ = backBuffer ? FrameState::Recording : FrameState::Outside;
    pass_.Clear();
    if (backBuffer) viewport_ = {0, 0, uint32_t(backBuffer->width), uint32_t(backBuffer->height), 0.0f, 1.0f};
}

bool Device::EndFrame() {
    if (frame_ == FrameState::Outside || !backBuffer_) {
        frame_ = FrameState::Outside;
        return false;
    }
    bool present = true, whole = true;
    // Anything drawn into the back buffer outside the passes, or another
    // back buffer, leaves it holding no pass.
    if (backBuffer_->content != shownContent_) screenValid_ = false;
    // CommitPass already drew part of this frame, so no single pass describes the result. It is
    // counted here, once per frame, because CommitPass does not count the pass it draws.
    if (frame_ == FrameState::Committed) {
        // What is on screen now is no recorded pass.
        onScreen_.Clear();
        screenValid_ = false;
        ++counters_.passesDrawn;
    } else if (screenValid_ && forcedPresents_ == 0 && pass_ == onScreen_) {
        // The back buffer is left alone too, and if onScreen_ is still waiting to be drawn, it
        // goes on waiting.
        present = false;
        ++counters_.passesSkipped;
    } else if (drawWhenRead_ && pass_.CoversFirst(backBuffer_->width, backBuffer_->height)) {
        // The pass paints over whatever the back buffer holds, so the one
        // that waited need never be drawn.
        if (passWaiting_) ++counters_.passesDropped;
        // From here onScreen_ is the pass that waits; pass_ holds the replaced one until it is
        // cleared below.
        std::swap(pass_, onScreen_);
        passWaiting_ = true;
        // The content number moves on now although the pixels come later, which is why
        // DrawWaitingPass does not change it.
        backBuffer_->Change(NextContent(), {});
        shownContent_ = backBuffer_->content;
        screenValid_ = true;
    } else {
        // The new pass may leave old pixels showing, and a partial redraw relies on the back
        // buffer really holding onScreen_, so a waiting pass has to be drawn before the comparison
        // and the swap.
        DrawWaitingPass();
        const IntRect all{0, 0, backBuffer_->width, backBuffer_->height};
        // Only a valid onScreen_ can be compared; when Find returns false, the whole pass is
        // drawn.
        bool inPart = screenValid_ && difference_.Find(onScreen_, pass_, all, &dirty_);
        // Past about half the screen, one whole pass costs less.
        if (inPart && dirty_.TotalArea() * 2 > Area(all)) inPart = false;
        if (!inPart) {
            pass_.Execute(backend_, backBuffer_->handle);
            ++counters_.passesDrawn;
        } else if (!dirty_.Empty()) {
            // The whole pass runs once for each rectangle, clipped to it, so draws that overlap
            // there are blended again in their recorded order.
            for (const IntRect& area : dirty_.Rects()) pass_.Execute(backend_, backBuffer_->handle, &area);
            ++counters_.passesDrawn;
            ++counters_.passesDrawnInPart;
            counters_.pixelsDrawnInPart += uint64_t(dirty_.TotalArea());
        } else {
            // The same pixels as on screen, recorded another way.
            ++counters_.passesSkipped;
        }
        // With an empty dirty region no pixel was touched, so the content number stays as it was.
        if (!inPart || !dirty_.Empty()) backBuffer_->Change(NextContent(), {});
        // The next EndFrame compares this number with the back buffer's to find out whether
        // anything else was drawn into it in between.
        shownContent_ = backBuffer_->content;
        std::swap(pass_, onScreen_);
        screenValid_ = true;
        // A forced present shows the whole back buffer whatever changed.
        whole = !inPart || forcedPresents_ > 0;
        present = whole || !dirty_.Empty();
    }
    pass_.Clear();
    frame_ = FrameState::Outside;
    targets_.clear();
    // After the frame there is no target, so drawing does nothing until PushTarget or the next
    // BeginFrame.
    target_ = nullptr;
    // Nothing is presented in this mode, so the count of forced presents could never run down by
    // itself, and as long as it stood above 0 equal passes would not be skipped.
    if (drawWhenRead_) {
        present = false;
        forcedPresents_ = 0;
    }
    if (present) {
        // These rectangles belong to this frame only when it was drawn in part. Otherwise dirty_
        // may be left from an earlier frame, so a whole present passes null instead.
        const std::vector<IntRect>& rects = dirty_.Rects();
        backend_.Present(backBuffer_->handle, backBuffer_->width, backBuffer_->height, whole ? nullptr : rects.data(),
                         whole ? 0 : int32_t(rects.size()));
        ++counters_.presents;
        if (forcedPresents_ > 0) --forcedPresents_;
    }
    return present;
}

void Device::InvalidateScreen() {
    // The waiting pass lives in onScreen_, which is cleared below, so it must be drawn now or its
    // pixels are lost.
    DrawWaitingPass();
    screenValid_ = false;
    onScreen_.Clear();
    // A window that changed its size may show the first present at its old
    // size (GL drawables follow the window at the next swap): the passes of
    // the next two frames are presented whatever they hold.
    forcedPresents_ = 4;
}

void Device::PushTarget(Texture* target) {
    // The viewport is saved with the target because it is replaced here. A null target keeps the
    // current viewport but draws nothing until PopTarget.
    targets_.push_back({target_, viewport_});
    target_ = target;
    if (target) viewport_ = {0, 0, uint32_t(target->width), uint32_t(target->height), 0.0f, 1.0f};
}

void Device::PopTarget() {
    // A PopTarget without its PushTarget is ignored; BeginFrame and EndFrame also empty this list.
    if (targets_.empty()) return;
    target_ = targets_.back().target;
    viewport_ = targets_.back().viewport;
    targets_.pop_back();
}

void Device::BeforeChange(const Texture* texture) {
    // CommitPass goes first because it settles the waiting pass as well, by drawing or dropping
    // it; the second test then finds nothing waiting. The second test matters when the recorded
    // pass does not read the texture but the waiting one does.
    if (frame_ == FrameState::Recording && pass_.Reads(texture)) CommitPass();
    if (passWaiting_ && onScreen_.Reads(texture)) DrawWaitingPass();
}

void Device::DrawWaitingPass() {
    if (!passWaiting_ || !backBuffer_) return;
    // onScreen_ keeps its contents after being drawn, since EndFrame still compares later passes
    // with it.
    passWaiting_ = false;
    onScreen_.Execute(backend_, backBuffer_->handle);
    ++counters_.passesDrawn;
}

void Device::CommitPass() {
    // Works once per frame: after it the state is Committed, and Emit and Clear write to the back
    // buffer directly until EndFrame.
    if (frame_ != FrameState::Recording || !backBuffer_) return;
    // The recorded pass goes on top of the waiting one, so the waiting one must be drawn first
    // unless it would be covered completely.
    if (!pass_.CoversFirst(backBuffer_->width, backBuffer_->height)) DrawWaitingPass();
    else if (passWaiting_) ++counters_.passesDropped;
    passWaiting_ = false;
    pass_.Execute(backend_, backBuffer_->handle);
    pass_.Clear();
    // The new number no longer equals shownContent_, which tells EndFrame that onScreen_ does not
    // describe the back buffer.
    backBuffer_->Change(NextContent(), {});
    frame_ = FrameState::Committed;
}

// ---- drawing ----

Blend Device::ResolveBlend(const Texture* texture, bool sprite, bool* premultiplyColours) const {
    *premultiplyColours = false;
    // Sprites ignore all three blend states and use source alpha over inverse source alpha.
    const bool blending = sprite || states_[int(RenderState::AlphaBlendEnable)] != 0;
    const uint32_t source = sprite ? kBlendSrcAlpha : states_[int(RenderState::SrcBlend)];
    const uint32_t destination = sprite ? kBlendInvSrcAlpha : states_[int(RenderState::DestBlend)];
    // One and zero give source x 1 + target x 0, which is the same as no blending.
    if (!blending || (source == kBlendOne && destination == kBlendZero)) return {BlendMode::Replace, 0, 0};
    if (source == kBlendSrcAlpha && destination == kBlendInvSrcAlpha) {
        if (texture && texture->premultiplied) {
            // A premultiplied texel over the target: the vertex colour is
            // premultiplied too, so texel x colour stays premultiplied.
            *premultiplyColours = true;
            return {BlendMode::Premultiplied, 0, 0};
        }
        return {BlendMode::Alpha, 0, 0};
    }
    // The caller's colours are taken as premultiplied already, so premultiplyColours stays false.
    if (source == kBlendOne && destination == kBlendInvSrcAlpha) return {BlendMode::Premultiplied, 0, 0};
    return {BlendMode::Custom, uint8_t(source), uint8_t(destination)};
}

// Colours are converted in the caller's own geometry, so the same vertices must not be submitted a
// second time.
void Device::Submit(Texture* texture, bool sprite, Geometry& geometry) {
    if (!target_ || geometry.indices.empty()) return;
    bool premultiplyColours = false;
    Blend blend = ResolveBlend(texture, sprite, &premultiplyColours);
    BackendTexture* source = texture ? texture->handle : nullptr;
    if (blend.mode == BlendMode::Premultiplied && !backend_.ComposesBlends()) {
        // Premultiplied colour over the target equals its straight form
        // blended with alpha, which every backend has.
        if (texture && texture->premultiplied) {
            source = StraightCopy(texture);
            if (!source) return;
        }
        // Colours that ResolveBlend wanted premultiplied are still straight at this point and fit
        // the alpha blend as they are. The others are divided by their alpha: 100 at alpha 128
        // becomes 199, and the blend's 199 x 128 / 255 gives 100 again.
        if (!premultiplyColours) {
            for (ScreenVertex& v : geometry.vertices) {
                v.r = Unpremultiply(v.r, v.a);
                v.g = Unpremultiply(v.g, v.a);
                v.b = Unpremultiply(v.b, v.a);
            }
        }
        blend = {BlendMode::Alpha, 0, 0};
    } else if (premultiplyColours) {
        for (ScreenVertex& v : geometry.vertices) {
            v.r = Premultiply(v.r, v.a);
            v.g = Premultiply(v.g, v.a);
            v.b = Premultiply(v.b, v.a);
        }
    }
    Emit(texture, source, blend, geometry);
}

void Device::Emit(const Texture* texture, BackendTexture* source, const Blend& blend, Geometry& geometry) {
    if (!target_) return;
    const bool backBuffer = target_ == backBuffer_;
    if (backBuffer && frame_ == FrameState::Outside) return;  // no frame open: nothing draws
    const IntRect clip = ClipRect();
    if (clip.Empty()) return;
    // This blend reads the target's pixels on the CPU, so what was recorded for the back buffer
    // has to be drawn first. For another target, passes that read it must be drawn before it
    // changes.
    if (blend.mode == BlendMode::Custom && !backend_.ComposesBlends()) {
        if (backBuffer) CommitPass();
        else BeforeChange(target_);
        CompositeOnCpu(source, blend, clip, geometry);
        return;
    }
    // Recording only stores the draw; the back buffer's content number changes when the pass is
    // drawn or set waiting.
    if (backBuffer && frame_ == FrameState::Recording) {
        pass_.AddDraw(texture, source, blend, clip, geometry.vertices.data(), int32_t(geometry.vertices.size()),
                      geometry.indices.data(), int32_t(geometry.indices.size()));
        return;
    }
    // The recorded pass may already show this target as a texture and must do so with the pixels
    // from before this draw.
    BeforeChange(target_);
    backend_.Draw(target_->handle, source, blend, clip, geometry.vertices.data(), int32_t(geometry.vertices.size()),
                  geometry.indices.data(), int32_t(geometry.indices.size()));
    target_->Change(NextContent(), BoundsOf(geometry.vertices.data(), int32_t(geometry.vertices.size()), clip));
}

// For renderers without custom blends: the draw is rendered on its own into
// a scratch target (once as it is, once as a coverage mask), and the blend is
// done on the CPU against the target's pixels under it.
void Device::CompositeOnCpu(BackendTexture* source, const Blend& blend, const IntRect& clip, Geometry& geometry) {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const ScreenVertex& v : geometry.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    // The box is taken one pixel larger than the rounded extent, so edge pixels are included: x
    // from 10.3 to 20.6 gives 10 as the left side and 21 - 10 + 1 = 12 as the width.
    const IntRect box = Intersect(clip, {int32_t(std::floor(minX)), int32_t(std::floor(minY)),
                                         int32_t(std::ceil(maxX) - std::floor(minX)) + 1,
                                         int32_t(std::ceil(maxY) - std::floor(minY)) + 1});
    if (box.Empty()) return;
    if (box.w > compositeWidth_ || box.h > compositeHeight_) {
        if (compositeScratch_) backend_.DestroyTexture(compositeScratch_);
        // The scratch target only grows, each side on its own: a 100 x 40 box followed by a 60 x
        // 80 one leads to 100 x 80.
        compositeWidth_ = std::max(box.w, compositeWidth_);
        compositeHeight_ = std::max(box.h, compositeHeight_);
        compositeScratch_ = backend_.CreateTexture(compositeWidth_, compositeHeight_, TextureKind::Target);
        if (!compositeScratch_) {
            // With zero sizes the next draw tries to create the scratch target again.
            compositeWidth_ = compositeHeight_ = 0;
            return;
        }
    }
    std::vector<ScreenVertex> moved = geometry.vertices;
    // Moves the box's corner to (0, 0) of the scratch target; the copy leaves the caller's
    // vertices in place.
    for (ScreenVertex& v : moved) {
        v.x -= float(box.x);
        v.y -= float(box.y);
    }
    const IntRect local{0, 0, box.w, box.h};
    const std::size_t count = std::size_t(box.w) * std::size_t(box.h);
    std::vector<uint32_t> src(count), mask(count), dst(count);
    const Blend replace{BlendMode::Replace, 0, 0};
    const int32_t n = int32_t(moved.size()), ni = int32_t(geometry.indices.size());
    backend_.Fill(compositeScratch_, local, 0);
    backend_.Draw(compositeScratch_, source, replace, local, moved.data(), n, geometry.indices.data(), ni);
    if (!backend_.Read(compositeScratch_, local, src.data(), box.w * 4)) return;
    // The second draw is opaque white without a texture, so its alpha marks the covered pixels.
    // The first cannot tell, since a covered pixel may itself have alpha 0.
    for (ScreenVertex& v : moved) v.r = v.g = v.b = v.a = 255;
    backend_.Fill(compositeScratch_, local, 0);
    backend_.Draw(compositeScratch_, nullptr, replace, local, moved.data(), n, geometry.indices.data(), ni);
    if (!backend_.Read(compositeScratch_, local, mask.data(), box.w * 4)) return;
    if (!backend_.Read(target_->handle, box, dst.data(), box.w * 4)) return;
    for (std::size_t i = 0; i < count; ++i) {
        // Uncovered pixels keep the target's value; blending them with an empty source could still
        // change them, for instance with a destination factor of zero.
        if ((mask[i] >> 24) == 0) continue;
        float s[4], d[4];
        Channels(src[i], s);
        Channels(dst[i], d);
        uint32_t out = 0;
        const int shifts[4] = {16, 8, 0, 24};
        for (int c = 0; c < 4; ++c) {
            // With source alpha and one as factors, s = 0.8 at alpha 0.5 over d = 0.2 gives 0.4 +
            // 0.2 = 0.6, stored as 153. Over d = 0.8 the sum of 1.2 is clamped and stored as 255.
            const float value = s[c] * Factor(blend.source, s, d, c) + d[c] * Factor(blend.destination, s, d, c);
            out |= uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)) << shifts[c];
        }
        dst[i] = out;
    }
    backend_.Upload(target_->handle, box, dst.data(), box.w * 4);
    target_->Change(NextContent(), box);
}

bool Device::Clear(uint32_t flags, Color colour, float, uint32_t) {
    // Only colour is cleared. Without kClearTarget nothing happens, and the result just tells
    // whether there is a target.
    if (!(flags & kClearTarget) || !target_) return target_ != nullptr;
    // The clear is limited to the viewport; an empty area counts as success.
    const IntRect area = ClipRect();
    if (area.Empty()) return true;
    // The back buffer is opaque; render targets keep premultiplied colour.
    const uint32_t value = target_ == backBuffer_ ? (colour | 0xFF000000u) : PremultiplyPixel(colour);
    if (target_ == backBuffer_ && frame_ == FrameState::Recording) {
        pass_.AddFill(area, value);
        return true;
    }
    if (target_ == backBuffer_ && frame_ == FrameState::Outside) return false;
    BeforeChange(target_);
    backend_.Fill(target_->handle, area, value);
    target_->Change(NextContent(), area);
    return true;
}

bool Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitives, const void* vertices, uint32_t stride) {
    // The caller's memory must hold this many vertices of `stride` bytes, as its real size is not
    // known here. The count is 64 bits wide until the limit of 16777216 is checked, so the cast
    // below loses nothing.
    const uint64_t used = VerticesFor(type, primitives);
    if (!vertices || used > (1u << 24)) return false;
    return DrawVertices({static_cast<const uint8_t*>(vertices), stride, uint32_t(used), format_}, type, primitives,
                        nullptr);
}

// Untextured formats draw untextured, whatever texture stage 0 holds.
bool Device::DrawVertices(const VertexSource& source, PrimitiveType type, uint32_t primitives,
                          const uint32_t* indices) {
    Texture* texture = (format_ & kFvfTex1) ? texture_ : nullptr;
    scratch_.Clear();
    if (!AppendTriangles(source, type, primitives, indices, WorldViewProjection(), viewport_,
                         texture ? texture->width : 0, texture ? texture->height : 0, &scratch_))
        return false;
    // The result says that the triangles could be built, not that pixels were made: Submit may
    // still drop them, for example without a target.
    Submit(texture, false, scratch_);
    return true;
}

VertexBuffer* Device::CreateVertexBuffer(uint32_t bytes, uint32_t format) {
    // Sizes from 1 byte to 64 MiB are accepted. The caller owns the buffer and frees it with
    // Release.
    if (bytes == 0 || bytes > (64u << 20)) return nullptr;
    return new DeviceVertexBuffer(bytes, format);
}

IndexBuffer* Device::CreateIndexBuffer(uint32_t bytes, IndexFormat format) {
    if (bytes == 0 || bytes > (64u << 20)) return nullptr;
    if (format != IndexFormat::Index16 && format != IndexFormat::Index32) return nullptr;
    return new DeviceIndexBuffer(bytes, format);
}

void Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    if (stream != 0) return;
    // Only the pointer is kept, so a buffer must stay alive while it is set here and draws use it.
    stream_ = static_cast<DeviceVertexBuffer*>(buffer);
    streamOffset_ = offset;
    streamStride_ = stride;
}

void Device::SetIndices(IndexBuffer* buffer) { indices_ = static_cast<DeviceIndexBuffer*>(buffer); }

bool Device::DrawFromStream(PrimitiveType type, uint32_t primitives, const uint32_t* indices, uint32_t startVertex) {
    if (!stream_ || streamStride_ == 0 || streamOffset_ > stream_->Size()) return false;
    // Computed in 64 bits, where the largest 32-bit offset, start and stride cannot wrap around.
    const uint64_t first = uint64_t(streamOffset_) + uint64_t(startVertex) * streamStride_;
    if (first > stream_->Size()) return false;
    // Only whole vertices count: 1000 bytes, offset 32, stride 16 and start 10 give first = 192
    // and 808 / 16 = 50 vertices.
    const uint32_t available = uint32_t((stream_->Size() - first) / streamStride_);
    return DrawVertices({stream_->Data() + first, streamStride_, available, format_}, type, primitives, indices);
}

bool Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitives) {
    return DrawFromStream(type, primitives, nullptr, startVertex);
}

bool Device::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                                  uint32_t startIndex, uint32_t primitives) {
    if (!indices_) return false;
    const uint64_t used = VerticesFor(type, primitives);
    // Checked before the list is allocated, which keeps it to 64 MiB at most.
    if (used > (1u << 24)) return false;
    std::vector<uint32_t> list(used);
    for (uint64_t i = 0; i < used; ++i) {
        uint32_t index = 0;
        if (!indices_->IndexAt(uint64_t(startIndex) + i, &index)) return false;
        // Signed 64-bit arithmetic allows a negative baseVertex: index 5 with base -2 is vertex 3.
        const int64_t vertex = int64_t(index) + baseVertex;
        if (vertex < int64_t(minIndex) || vertex >= int64_t(minIndex) + int64_t(vertices) || vertex < 0) return false;
        list[i] = uint32_t(vertex);
    }
    // The list holds final vertex numbers with baseVertex included, so the stream is read from
    // vertex 0. One refused index above means nothing is drawn.
    return DrawFromStream(type, primitives, list.data(), 0);
}

}  // namespace rv::graphics
