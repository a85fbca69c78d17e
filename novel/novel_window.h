// QNNOVEL: the text box of a novel game. A box (a colour over the screen, a
// colour or a nine-part framed picture at the text rectangle, or none) in
// which a page of text appears character by character: each new character
// fades in, shrinking from double height, in one of five slots before it is
// fixed onto the page picture; when the whole text is out, a waiting mark
// cycles at the lower right. The look comes from a settings text (Config,
// ConfigDirect). The box reads no input; scripts ask GetActive and the
// window's mouse and keys.
//
// Pictures, render targets and the font are the graphics plug-in's pool
// entries: this object holds one use of each and hands it back in
// ReleaseResources. The frame mesh's buffers are its own.
#pragma once

#include <cstdint>

#include "contract/graphics_service.h"
#include "contract/script_object.h"
#include "novel/frame_mesh.h"
#include "novel/page_reveal.h"

namespace rv::novel {

class SettingsReader;

class NovelWindow final : public ScriptObject, private GlyphSink {
public:
    // Takes the font, the page and the five slot targets from the graphics
    // service; each target that cannot be had shows the fatal-error message.
    NovelWindow();
    ~NovelWindow() override;
    NovelWindow(const NovelWindow&) = delete;
    NovelWindow& operator=(const NovelWindow&) = delete;

    void ReleaseResources() override;
    void Update() override;
    // Draws the frame as it stands; changes nothing, so both draw passes of a
    // frame draw the same picture.
    void Draw() override;
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

    // Script methods.
    void SetText(const char* text) { reveal_.SetText(text); }
    void AddText(const char* text) { reveal_.AddText(text, *this); }
    void SetDrawSpeed(int32_t frames) { reveal_.SetDrawSpeed(frames); }
    void Show() { hidden_ = false; }
    void Hide() { hidden_ = true; }
    // Applies a settings text (up to `length` bytes or its first zero byte);
    // the box moves to its new place over `frames` updates.
    void Configure(const char* text, std::size_t length, int32_t frames);
    bool GetActive() const { return !reveal_.Done() || step_ < length_; }
    void Finish();

    const PageReveal& Reveal() const { return reveal_; }

private:
    // The waiting mark's cells are 64 x 64 pixels.
    static constexpr int32_t kWaitMarkSize = 64;

    // GlyphSink.
    void PlaceGlyph(const char* character, int32_t cell) override;
    void FixSlot(int32_t slot) override;
    void PrepareSlot(int32_t slot) override;

    CellLayout Cells() const;
    // The box's outer edges (left, top, right, bottom) at the move's
    // progress t (0 .. 1): the frame rectangle between its start and target,
    // grown by 8 pixels.
    void OuterBox(float t, float* edges) const;
    float Progress() const { return float(step_) / float(length_); }
    void RebuildPage();
    // The glyph of `character` (two bytes) at (x, y) of the current target,
    // filled with the fore image when there is one.
    void DrawGlyph(const char* character, int32_t x, int32_t y);
    void FillWithForeImage(GraphicsDevice* device, int32_t x, int32_t y);
    void DrawBox(GraphicsDevice* device);
    // Draws the part of the page that holds glyphs.
    void DrawPage(GraphicsService* graphics);
    // The box of a glyph drawn at (x, y) of the page, as far as it can reach.
    Rect GlyphBox(int32_t x, int32_t y) const;
    Rect GlyphInTarget(DeviceTexture* texture) const;
    // False when that box lies wholly outside the page (nothing would show).
    bool OnPage(int32_t x, int32_t y) const;
    // A glyph was drawn at (x, y) of the page: its box joins the inked part.
    void MarkInk(int32_t x, int32_t y);
    void DrawAppearing();
    void ApplySettings(const SettingsReader& settings);
    void ReplaceImage(ImageObject** slot, ImageObject* image);

    Color backColour_ = 0xCCFFFFFFu;
    Color foreColour_ = 0xFFFFFFFFu;
    Color frameColour_ = 0xFF000000u;
    ImageObject* backImage_ = nullptr;
    ImageObject* foreImage_ = nullptr;
    ImageObject* waitImage_ = nullptr;
    RenderTarget* page_ = nullptr;
    int32_t pageWidth_ = 0, pageHeight_ = 0;
    RenderTarget* glyphTargets_[PageReveal::kSlots] = {};
    FontObject* font_ = nullptr;
    int32_t fontSize_ = 16;  // w: the size the font was asked for
    PageReveal reveal_;
    int32_t backType_ = 0;  // 0 whole screen, 1 framed box, other values no box
    bool hidden_ = false;
    Rect textRect_{32, 32, 0, 0};
    Rect frameStart_{0, 0, 0, 0};
    Rect frameTarget_{0, 0, 0, 0};
    int32_t step_ = 1, length_ = 1;  // the box's move; still when step >= length
    FrameMesh mesh_;
    // A screen-mode change clears every render target. Only one that comes
    // after this object drew into its targets loses anything, and it is
    // kept until the next Update that may rebuild (not one of a box move).
    bool targetsUsed_ = false;
    bool resetPending_ = false;
    bool pageOpen_ = false;  // the page is being rebuilt: glyphs go onto it
    // The part of the page glyphs were drawn into since it was last cleared
    // (empty when right <= left): only that much of the full-screen page is
    // drawn each frame.
    Rect pageInk_{0, 0, 0, 0};
};

}  // namespace rv::novel
