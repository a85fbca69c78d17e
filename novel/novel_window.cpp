#include "novel/novel_window.h"

#include <algorithm>

#include "novel/messages.h"
#include "novel/method_ids.h"
#include "novel/services.h"
#include "platform/message.h"

namespace rv::novel {

namespace {

constexpr int32_t kGlyphTargetSize = 80;
constexpr int32_t kFramesPerWaitCell = 45;
constexpr Color kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kSpriteFormat = kFvfXyz | kFvfDiffuse | kFvfTex1;

void ShowFatal() { platform::ShowMessage(message::kFatalText, message::kFatalCaption); }

RenderTarget* TakeTarget(GraphicsService* graphics, int32_t width, int32_t height) {
    RenderTarget* target =
        graphics ? graphics->CreateRenderTarget(width, height, false, SurfaceFormat::Argb8888) : nullptr;
    if (!target) ShowFatal();
    return target;
}

// One corner of a pre-transformed, coloured quad.
struct ColourVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

struct TexturedVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

struct PlaneVertex {
    float x, y, z;
    uint32_t colour;
};

Value* Answer(Value* result, int32_t n) {
    *result = Value::Integer(n);
    return result;
}

}  // namespace

NovelWindow::NovelWindow() {
    GraphicsService* graphics = Graphics();
    const int32_t width = ClientWidth(), height = ClientHeight();
    if (graphics) font_ = graphics->GetFont(fontSize_);
    page_ = TakeTarget(graphics, width, height);
    pageWidth_ = width;
    pageHeight_ = height;
    for (RenderTarget*& target : glyphTargets_) target = TakeTarget(graphics, kGlyphTargetSize, kGlyphTargetSize);
    textRect_ = {32, 32, width - 32, height - 32};
    reveal_.SetColumns(CellLayout::ColumnsFor(textRect_.left, textRect_.right, fontSize_));
    mesh_.Make(graphics ? graphics->GetDevice() : nullptr);
}

NovelWindow::~NovelWindow() = default;

void NovelWindow::ReleaseResources() {
    // Without the graphics object its pools are gone, and with them
    // everything there is to hand back.
    const bool pools = Graphics() != nullptr;
    auto release = [pools](auto*& entry) {
        if (entry && pools) entry->ReleaseImage();
        entry = nullptr;
    };
    for (RenderTarget*& target : glyphTargets_) release(target);
    release(page_);
    release(backImage_);
    release(foreImage_);
    release(waitImage_);
    release(font_);
}

CellLayout NovelWindow::Cells() const { return {fontSize_, textRect_.left, textRect_.top, reveal_.Columns()}; }

void NovelWindow::OuterBox(float t, float* edges) const {
    const auto along = [t](int32_t start, int32_t target) {
        return float(start) + float(int64_t(target) - start) * t;
    };
    edges[0] = along(frameStart_.left, frameTarget_.left) - 8.0f;
    edges[1] = along(frameStart_.top, frameTarget_.top) - 8.0f;
    edges[2] = along(frameStart_.right, frameTarget_.right) + 8.0f;
    edges[3] = along(frameStart_.bottom, frameTarget_.bottom) + 8.0f;
}

// ---- the frame's work ----

void NovelWindow::Update() {
    GraphicsService* graphics = Graphics();
    if (graphics && graphics->WasDeviceReset() && targetsUsed_) resetPending_ = true;
    if (hidden_) return;

    if (backType_ == 1 && step_ < length_) {
        ++step_;
        float edges[4];
        OuterBox(Progress(), edges);
        mesh_.Place(edges[0], edges[1], edges[2], edges[3]);
        return;
    }
    if (backType_ != 1) step_ = length_;

    if (resetPending_) {
        resetPending_ = false;
        reveal_.ShowAll();
    }
    if (reveal_.RedrawPending()) RebuildPage();
    if (reveal_.Done()) {
        reveal_.Blink();
        return;
    }
    reveal_.Step(*this);
}

void NovelWindow::RebuildPage() {
    pageOpen_ = Graphics() && page_ && page_->BeginRender();
    if (pageOpen_) {
        targetsUsed_ = true;
        page_->ClearTarget(0);
        pageInk_ = {0, 0, 0, 0};
    }
    // Walked also when nothing can be drawn: it places the next character.
    reveal_.RebuildPage(*this);
    if (pageOpen_) page_->EndRender();
    pageOpen_ = false;
}

void NovelWindow::PlaceGlyph(const char* character, int32_t cell) {
    const CellLayout cells = Cells();
    const int32_t x = cells.X(cell), y = cells.Y(cell);
    if (!pageOpen_ || !OnPage(x, y)) return;
    DrawGlyph(character, x, y);
    MarkInk(x, y);
}

Rect NovelWindow::GlyphBox(int32_t x, int32_t y) const {
    // A glyph reaches 2.5 w right and down of its point (the font's layout
    // box), its outline one pixel further (a slot's picture holds no more).
    const int64_t reach = (5 * fontSize_ + 1) / 2 + 2;
    const auto bounded = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -(1 << 24), 1 << 24)); };
    return {bounded(int64_t(x) - 2), bounded(int64_t(y) - 2), bounded(x + reach), bounded(y + reach)};
}

bool NovelWindow::OnPage(int32_t x, int32_t y) const {
    const Rect box = GlyphBox(x, y);
    return box.right > 0 && box.bottom > 0 && box.left < pageWidth_ && box.top < pageHeight_;
}

void NovelWindow::MarkInk(int32_t x, int32_t y) {
    const Rect glyph = GlyphBox(x, y);
    if (pageInk_.right <= pageInk_.left) {
        pageInk_ = glyph;
        return;
    }
    pageInk_ = {std::min(pageInk_.left, glyph.left), std::min(pageInk_.top, glyph.top),
                std::max(pageInk_.right, glyph.right), std::max(pageInk_.bottom, glyph.bottom)};
}

void NovelWindow::FixSlot(int32_t k) {
    const RevealSlot& slot = reveal_.Slot(k);
    const CellLayout cells = Cells();
    const int32_t x = cells.X(slot.cell), y = cells.Y(slot.cell);
    if (slot.offset < 0 || !OnPage(x, y) || !Graphics() || !page_ || !page_->BeginRender()) return;
    targetsUsed_ = true;
    if (!foreImage_) {
        DrawGlyph(reveal_.Text() + slot.offset, x, y);
    } else if (RenderTarget* glyph = glyphTargets_[k]) {
        // The filled glyph is in the slot's picture already.
        glyph->DrawSprite({float(x), float(y), 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, nullptr, 0,
                          kOpaqueWhite);
    }
    MarkInk(x, y);
    page_->EndRender();
}

void NovelWindow::PrepareSlot(int32_t k) {
    RenderTarget* glyph = glyphTargets_[k];
    if (!Graphics() || !glyph || !glyph->BeginRender()) return;
    targetsUsed_ = true;
    glyph->ClearTarget(0);
    DrawGlyph(reveal_.Text() + reveal_.Slot(k).offset, 0, 0);
    glyph->EndRender();
}

void NovelWindow::DrawGlyph(const char* character, int32_t x, int32_t y) {
    if (!font_) return;
    // The character's two bytes only: a one-byte character at the end of the
    // text is drawn with nothing after it.
    const char pair[3] = {character[0], character[0] ? character[1] : '\0', '\0'};
    font_->DrawCharOutlined(pair, x, y, foreColour_, frameColour_);
    if (foreImage_) FillWithForeImage(Device(), x, y);
}

// The fore image replaces the colour of what was just drawn, keeping its
// coverage: source x target alpha, nothing of the target's colour. So the
// picture shows through the glyph and its outline only.
void NovelWindow::FillWithForeImage(GraphicsDevice* device, int32_t x, int32_t y) {
    if (!device) return;
    const float left = float(x), top = float(y), size = float(2 * fontSize_);
    const float u = foreImage_->GetUExtent(), v = foreImage_->GetVExtent();
    const TexturedVertex quad[4] = {
        {left, top, 0.0f, 1.0f, kOpaqueWhite, 0.0f, 0.0f},
        {left, top + size, 0.0f, 1.0f, kOpaqueWhite, 0.0f, v},
        {left + size, top + size, 0.0f, 1.0f, kOpaqueWhite, u, v},
        {left + size, top, 0.0f, 1.0f, kOpaqueWhite, u, 0.0f},
    };
    device->SetRenderState(RenderState::SrcBlend, kBlendDestAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendZero);
    device->SetVertexFormat(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
    foreImage_->BindTexture();
    device->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof(TexturedVertex));
    device->SetTexture(0, nullptr);
    device->SetVertexFormat(kSpriteFormat);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
}

void NovelWindow::Draw() {
    if (hidden_) return;
    GraphicsService* graphics = Graphics();
    GraphicsDevice* device = graphics ? graphics->GetDevice() : nullptr;
    if (!device) return;
    // What other tasks queued goes first.
    graphics->FlushSprite();
    DrawBox(device);
    if (backType_ == 1 && step_ < length_) return;  // no text while the box moves

    const Vector3 one{1.0f, 1.0f, 1.0f}, none{0.0f, 0.0f, 0.0f};
    if (!reveal_.RedrawPending()) DrawPage(graphics);
    if (!reveal_.Done()) {
        DrawAppearing();
        return;
    }
    if (waitImage_) {
        const Vector3 at{float(int64_t(textRect_.right) - kWaitMarkSize),
                         float(int64_t(textRect_.bottom) - kWaitMarkSize), 0.0f};
        waitImage_->DrawSprite(at, one, none, nullptr, reveal_.BlinkCounter() / kFramesPerWaitCell, kOpaqueWhite);
    }
}

// The page covers the whole screen but holds glyphs only where they were
// drawn; the rest is transparent, so drawing just that part shows the same.
void NovelWindow::DrawPage(GraphicsService* graphics) {
    SpriteBatch* sprite = graphics->GetSprite();
    DeviceTexture* texture = page_ ? page_->GetTexture() : nullptr;
    if (!sprite || !texture) return;
    const Rect ink{std::max(pageInk_.left, 0), std::max(pageInk_.top, 0),
                   std::min(pageInk_.right, texture->GetWidth()), std::min(pageInk_.bottom, texture->GetHeight())};
    if (ink.right <= ink.left || ink.bottom <= ink.top) return;
    const Matrix identity = MatrixIdentity();
    const Vector3 at{float(ink.left), float(ink.top), 0.0f};
    sprite->SetTransform(&identity);
    sprite->Draw(texture, &ink, nullptr, &at, kOpaqueWhite);
}

void NovelWindow::DrawBox(GraphicsDevice* device) {
    const int32_t width = ClientWidth(), height = ClientHeight();
    const ScreenMapping screen = ScreenMapping::Of(device, width, height);
    if (backType_ == 0) {
        const float l = screen.X(0.0f), t = screen.Y(0.0f), r = screen.X(float(width)), b = screen.Y(float(height));
        const ColourVertex quad[4] = {{l, t, 0.0f, 1.0f, backColour_},
                                      {l, b, 0.0f, 1.0f, backColour_},
                                      {r, b, 0.0f, 1.0f, backColour_},
                                      {r, t, 0.0f, 1.0f, backColour_}};
        device->SetRenderState(RenderState::ZEnable, 0);
        device->SetVertexFormat(kFvfXyzRhw | kFvfDiffuse);
        device->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof(ColourVertex));
        device->SetVertexFormat(kSpriteFormat);
        return;
    }
    if (backType_ != 1) return;
    if (!backImage_) {
        float e[4];
        OuterBox(Progress(), e);
        // In the frame's pixel space (the centring world transform).
        const PlaneVertex quad[4] = {{e[0], e[3], 0.0f, backColour_},
                                     {e[0], e[1], 0.0f, backColour_},
                                     {e[2], e[1], 0.0f, backColour_},
                                     {e[2], e[3], 0.0f, backColour_}};
        device->SetVertexFormat(kFvfXyz | kFvfDiffuse);
        device->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof(PlaneVertex));
        device->SetVertexFormat(kSpriteFormat);
        return;
    }
    if (!mesh_.Make(device)) return;
    backImage_->BindTexture();
    mesh_.Draw(device, screen);
    device->SetTexture(0, nullptr);
    device->SetVertexFormat(kSpriteFormat);
}

// Each appearing character fades in from transparent while it shrinks from
// double height to its size about the middle of its glyph box and slides up
// and left by a quarter cell into place. Only the part of the slot's picture
// that can hold the glyph is drawn: the rest is transparent, and each pixel
// drawn scaled and faded is dear on renderers that draw on the CPU.
void NovelWindow::DrawAppearing() {
    SpriteBatch* sprite = Graphics() ? Graphics()->GetSprite() : nullptr;
    if (!sprite) return;
    const CellLayout cells = Cells();
    const float quarterCell = float(cells.CellSize()) / 4.0f;
    const float middle = float(fontSize_);
    for (int32_t k = 0; k < reveal_.ActiveSlots(); ++k) {
        const RevealSlot& slot = reveal_.Slot(k);
        DeviceTexture* texture = glyphTargets_[k] ? glyphTargets_[k]->GetTexture() : nullptr;
        if (slot.counter < 0 || slot.offset < 0 || !texture) continue;
        const float r = float(slot.counter) / float(slot.duration);
        const uint32_t alpha = uint32_t(std::clamp(int32_t(255.0f * r), 0, 255));
        const float shift = (1.0f - r) * quarterCell;
        // About the middle: T(-middle) x scaling x T(middle) x T(position).
        Matrix placed = MatrixTranslation(-middle, -middle, 0.0f);
        placed = MatrixMultiply(placed, MatrixScaling(1.0f, 2.0f - r, 1.0f));
        placed = MatrixMultiply(placed, MatrixTranslation(middle + float(cells.X(slot.cell)) + shift,
                                                          middle + float(cells.Y(slot.cell)) + shift, 0.0f));
        const Rect box = GlyphInTarget(texture);
        sprite->SetTransform(&placed);
        sprite->Draw(texture, &box, nullptr, nullptr, alpha << 24 | 0xFFFFFFu);
    }
    const Matrix identity = MatrixIdentity();
    sprite->SetTransform(&identity);
}

// Where a glyph drawn at (0, 0) of a slot's picture can have pixels.
Rect NovelWindow::GlyphInTarget(DeviceTexture* texture) const {
    const Rect box = GlyphBox(0, 0);
    return {0, 0, std::min({box.right, kGlyphTargetSize, texture->GetWidth()}),
            std::min({box.bottom, kGlyphTargetSize, texture->GetHeight()})};
}

void NovelWindow::Finish() {
    reveal_.ShowAll();
    if (step_ < length_) {
        step_ = 0;
        length_ = 1;
    }
}

// ---- script methods ----

Value* NovelWindow::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    Value first = Argument(args, 0);
    switch (method) {
        case kSetText:
            if (ArgumentCount(args) > 0) SetText(first.ToText());
            break;
        case kAddText:
            if (ArgumentCount(args) > 0) AddText(first.ToText());
            break;
        case kSetDrawSpeed: SetDrawSpeed(first.ToInteger()); break;
        case kShow: Show(); break;
        case kHide: Hide(); break;
        case kConfig: {
            Value frames = Argument(args, 1);
            std::size_t length = 0;
            const char* text = ReadSettingsFile(first.ToText(), &length);
            Configure(text, length, frames.ToInteger());
            break;
        }
        case kConfigDirect: {
            Value frames = Argument(args, 1);
            Configure(first.ToText(), kPayloadSize, frames.ToInteger());
            break;
        }
        case kGetActive: return Answer(result, GetActive() ? 1 : 0);
        case kFinish: Finish(); break;
        default: break;
    }
    return Answer(result, 0);
}

}  // namespace rv::novel
