// QNNOVEL's settings texts: the keys and what each does to the box.
#include <algorithm>

#include "novel/novel_window.h"
#include "novel/services.h"
#include "novel/settings_reader.h"

namespace rv::novel {

namespace {

constexpr Color kOpaque = 0xFF000000u;

// The class's key table, in its order.
SettingsReader NovelSettings() {
    // ApplySettings asks for values by these same strings, "NovelFramColor" included, so a
    // spelling changed here must change there too.
    return SettingsReader{"NovelBackType",  "NovelLeft",      "NovelTop",        "NovelRight",
                          "NovelBottom",    "NovelBackColor", "NovelForeColor",  "NovelFramColor",
                          "NovelBackImage", "NovelForeImage", "NovelWaitImage",  "NovelFontSize",
                          "NovelFontName",  "NovelStartLeft", "NovelStartTop",   "NovelStartRight",
                          "NovelStartBottom"};
}

// The value's text (a key without a value reads as "0").
struct ValueText {
    explicit ValueText(const SettingsReader& settings, const char* key) : value(settings.Get(key)) {}
    // TextOf is handed this object's own value and buffer, so text taken from a temporary
    // ValueText is for use within that same full expression only.
    const char* operator*() { return TextOf(value, buffer); }
    Value value;
    char buffer[kPayloadSize];
};

}  // namespace

void NovelWindow::Configure(const char* text, std::size_t length, int32_t frames) {
    step_ = 0;
    // At least 1, because Progress divides by length_; zero or negative frames give a move of one
    // update.
    length_ = frames < 2 ? 1 : frames;
    SettingsReader settings = NovelSettings();
    settings.Read(text, length);
    reveal_.Clear();
    ApplySettings(settings);
    // Comes after ApplySettings because both the text rectangle and the font size may just have
    // changed.
    reveal_.SetColumns(CellLayout::ColumnsFor(textRect_.left, textRect_.right, fontSize_));
    // A picture fills the glyphs: they are drawn white with a black outline
    // for it to replace.
    if (foreImage_) {
        // This overrides colours given in the same settings text, and also applies when the fore
        // image was loaded by an earlier one.
        foreColour_ = 0xFFFFFFFFu;
        frameColour_ = kOpaque;
    }
}

// Takes over the caller's use of `image`. The new picture is loaded before the old one is
// released, and a null image leaves the slot empty.
void NovelWindow::ReplaceImage(ImageObject** slot, ImageObject* image) {
    if (*slot) (*slot)->ReleaseImage();
    *slot = image;
}

// A key that is absent leaves its member as it was, so a settings text may change just part of the
// look.
void NovelWindow::ApplySettings(const SettingsReader& settings) {
    GraphicsService* graphics = Graphics();
    if (settings.IsPresent("NovelBackType")) {
        backType_ = settings.GetInteger("NovelBackType");
        if (graphics && page_ && page_->BeginRender()) {
            page_->ClearTarget(0);
            page_->EndRender();
            // DrawPage draws only the inked part, so it has to be emptied along with the page.
            pageInk_ = {0, 0, 0, 0};
        }
    }
    // A face name alone leaves font_ unchanged; only NovelFontSize fetches a font here.
    if (settings.IsPresent("NovelFontName") && graphics) graphics->SetFontFace(*ValueText(settings, "NovelFontName"));
    if (settings.IsPresent("NovelFontSize") && graphics) {
        // The value is the full-width glyph's size; a font has half of it.
        const int32_t size = CellLayout::FontSize(settings.GetInteger("NovelFontSize") / 2);
        if (font_) font_->ReleaseImage();
        // Without a new font the old one stays (fonts stay in their pool).
        if (FontObject* font = graphics->GetFont(size)) {
            font_ = font;
            fontSize_ = size;
        }
    }
    struct Side {
        const char* key;
        const char* startKey;
        int32_t Rect::*edge;
    };
    const Side sides[4] = {{"NovelLeft", "NovelStartLeft", &Rect::left},
                           {"NovelTop", "NovelStartTop", &Rect::top},
                           {"NovelRight", "NovelStartRight", &Rect::right},
                           {"NovelBottom", "NovelStartBottom", &Rect::bottom}};
    for (const Side& side : sides) {
        if (!settings.IsPresent(side.key)) continue;
        // The box starts from the old edge while the text rectangle jumps to the new one. With
        // left going from 32 to 100 over 10 frames, the fifth update gives 66, less the 8 pixel
        // margin: 58.
        frameStart_.*side.edge = textRect_.*side.edge;
        frameTarget_.*side.edge = textRect_.*side.edge = settings.GetInteger(side.key);
    }
    // An explicit start replaces the old edge stored by the loop above, so this has to run second.
    for (const Side& side : sides)
        if (settings.IsPresent(side.startKey)) frameStart_.*side.edge = settings.GetInteger(side.startKey);
    if (settings.IsPresent("NovelBackColor")) backColour_ = ColourValue(settings.Get("NovelBackColor"));
    // Glyph colours are forced opaque, 0x00FF8040 becoming 0xFFFF8040, while the box colour above
    // keeps its own alpha.
    if (settings.IsPresent("NovelForeColor")) foreColour_ = ColourValue(settings.Get("NovelForeColor")) | kOpaque;
    if (settings.IsPresent("NovelFramColor")) frameColour_ = ColourValue(settings.Get("NovelFramColor")) | kOpaque;
    if (!graphics) return;
    if (settings.IsPresent("NovelBackImage")) {
        ReplaceImage(&backImage_, graphics->LoadImage(*ValueText(settings, "NovelBackImage")));
        // The mesh needs the new picture's texture extents. After a failed load DrawBox uses the
        // plain coloured box instead.
        if (backImage_) mesh_.SetPictureExtent(backImage_->GetUExtent(), backImage_->GetVExtent());
    }
    if (settings.IsPresent("NovelForeImage"))
        ReplaceImage(&foreImage_, graphics->LoadImage(*ValueText(settings, "NovelForeImage")));
    if (settings.IsPresent("NovelWaitImage"))
        ReplaceImage(&waitImage_, graphics->LoadImageCells(*ValueText(settings, "NovelWaitImage"), kWaitMarkSize, kWaitMarkSize));
}

}  // namespace rv::novel
