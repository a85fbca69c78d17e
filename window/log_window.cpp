/*
 * Shows a fixed-size log window, painted in software onto an off-screen canvas that is then copied
 * to the window's surface. Open places and builds the window and paints it once. After that, new
 * lines, the Clear button, the wheel and exposure events only set a dirty flag, and the next
 * Refresh call repaints everything. The scroll position is an index into the stored lines and is
 * clamped before each painting. Close releases the window and its drawing objects, after which Put
 * and events are ignored until Open runs again.
 */
#include "window/log_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/message.h"
#include "platform/plain_window.h"
#include "platform/text.h"
#include "window/log_placement.h"

namespace rv::window {

namespace {

// Client area and controls in pixels: a 187 x 294 dialog-unit box with the
// list at (7, 7) 173 x 266 and the button at (7, 273) 173 x 14, at the usual
// 6 x 13 dialog base units.
constexpr int kClientWidth = 280;
constexpr int kClientHeight = 478;
constexpr SDL_Rect kListRect{10, 11, 260, 432};
constexpr SDL_Rect kButtonRect{10, 444, 260, 23};
constexpr int kTextInset = 3;
constexpr int kWheelLines = 3;

// Raw ARGB8888 pixels with full alpha. SDL_FillRect writes such values unconverted, so they must
// match the format of the canvas made in Open.
constexpr uint32_t kFaceColour = 0xFFF0F0F0;
constexpr uint32_t kListColour = 0xFFFFFFFF;
constexpr uint32_t kFrameColour = 0xFF7A7A7A;
constexpr uint32_t kButtonColour = 0xFFE1E1E1;
constexpr uint32_t kThumbColour = 0xFFC2C2C2;

// Fills the whole rectangle with the frame colour, then all but a one-pixel edge with the inside
// colour.
void FillFrame(SDL_Surface* s, const SDL_Rect& r, uint32_t frame, uint32_t inside) {
    SDL_FillRect(s, &r, frame);
    SDL_Rect in{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    SDL_FillRect(s, &in, inside);
}

// Right and bottom edges are exclusive: the button at x 10, width 260, takes x from 10 to 269.
bool Contains(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// The borders of a window as a rectangle: left, top, right, bottom (all 0
// until a window manager has framed it).
SDL_Rect Borders(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return {};
    return {left, top, right, bottom};
}

// A window's outer frame on the screen.
SDL_Rect OuterFrame(SDL_Window* window) {
    // SDL reports the position and size of the client area, so the left and top borders move the
    // corner outwards and all four borders add to the size.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    SDL_Rect b = Borders(window);
    return {x - b.x, y - b.y, w + b.x + b.w, h + b.y + b.h};
}

SDL_Rect DisplayOf(SDL_Window* window) {
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect r{};
    if (display >= 0 && (SDL_GetDisplayUsableBounds(display, &r) == 0 || SDL_GetDisplayBounds(display, &r) == 0))
        return r;
    // Nothing known of the display: room everywhere.
    return {-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
}

// The client position of the log window beside `owner`, whose borders stand
// in for the log's own until the window manager has framed it.
SDL_Point ClientPlace(SDL_Window* owner, SDL_Window* log) {
    SDL_Rect borders = log ? Borders(log) : SDL_Rect{};
    if ((borders.x | borders.y | borders.w | borders.h) == 0) borders = Borders(owner);
    // The placement works on outer frames. With borders of 1 left, 30 top, 1 right and 1 bottom,
    // the 280 x 478 client area becomes 282 x 509, and the client area then starts 1 right of and
    // 30 below the returned corner.
    const int width = kClientWidth + borders.x + borders.w, height = kClientHeight + borders.y + borders.h;
    SDL_Point at = PlaceBeside(OuterFrame(owner), width, height, DisplayOf(owner));
    return {at.x + borders.x, at.y + borders.y};
}

}  // namespace

bool LogWindow::Open(SDL_Window* owner) {
    if (window_) return true;
    // Made at its place beside the owner: an X server without a window
    // manager keeps the place a window was created at.
    SDL_Point at{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
    if (owner) at = ClientPlace(owner, nullptr);
    window_ = SDL_CreateWindow("Log", at.x, at.y, kClientWidth, kClientHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR);
    if (!window_) return false;
    id_ = SDL_GetWindowID(window_);
    canvas_ = SDL_CreateRGBSurfaceWithFormat(0, kClientWidth, kClientHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!painter_) painter_ = std::make_unique<platform::TextPainter>("IPAGothic", 12);
    if (owner) {
        // Placed a second time because the log window now exists and its own borders are used if
        // they are already known.
        SDL_Point place = ClientPlace(owner, window_);
        SDL_SetWindowPosition(window_, place.x, place.y);
    }
    SDL_ShowWindow(window_);
    scroll_ = 0;
    dirty_ = true;
    // Paints at once instead of waiting for the next frame boundary; the dirty flag must be set
    // first or Refresh does nothing.
    Refresh();
    return true;
}

void LogWindow::Close() {
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    id_ = 0;
    // The next Open makes a new painter.
    painter_.reset();
    lines_.Clear();
}

void LogWindow::Put(const char* text) {
    if (!window_) return;
    const std::string& line = lines_.Add(text);
    if (!platform::HasDisplay()) {
        std::string utf8 = platform::Cp932ToUtf8(line);
        utf8 += '\n';
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        std::fflush(stderr);
    }
    // Only marks the view as stale, so many lines added between two Refresh calls cost one
    // painting.
    dirty_ = true;
}

void LogWindow::HandleEvent(const SDL_Event& event) {
    if (!window_) return;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && Contains(kButtonRect, event.button.x, event.button.y)) {
                lines_.Clear();
                scroll_ = 0;
                dirty_ = true;
            }
            break;
        case SDL_MOUSEWHEEL: {
            int delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            // A positive delta moves towards the first line: one notch at scroll 10 gives 7.
            scroll_ -= delta * kWheelLines;
            ClampScroll();
            dirty_ = true;
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN)
                dirty_ = true;
            break;
        default: break;
    }
}

void LogWindow::Refresh() {
    if (!window_ || !dirty_) return;
    dirty_ = false;
    Paint();
}

int LogWindow::VisibleLines() const {
    // Counts whole lines only: at the fallback height of 16, (432 - 6) / 16 gives 26.
    int height = painter_ ? painter_->LineHeight() : 16;
    return std::max(1, (kListRect.h - 2 * kTextInset) / height);
}

void LogWindow::ClampScroll() {
    // The last page stays full: 30 lines with 26 visible allow scroll 0 to 4. The lower bound of 0
    // also keeps the range valid for std::clamp when the list is short.
    int most = std::max(0, int(lines_.Lines().size()) - VisibleLines());
    scroll_ = std::clamp(scroll_, 0, most);
}

void LogWindow::Paint() {
    if (!canvas_) return;
    ClampScroll();
    SDL_FillRect(canvas_, nullptr, kFaceColour);
    FillFrame(canvas_, kListRect, kFrameColour, kListColour);
    FillFrame(canvas_, kButtonRect, kFrameColour, kButtonColour);

    const std::vector<std::string>& lines = lines_.Lines();
    const int visible = VisibleLines();
    if (int(lines.size()) > visible) {
        int track = kListRect.h - 2;
        // The thumb's share of the track is the visible share of the lines. For 100 lines with 26
        // visible, the track is 430 and the thumb 111; at the last scroll position, 74, its top is
        // 319, so it ends exactly at the track's end.
        int thumb = std::max(8, track * visible / int(lines.size()));
        int top = (track - thumb) * scroll_ / std::max(1, int(lines.size()) - visible);
        SDL_Rect bar{kListRect.x + kListRect.w - 7, kListRect.y + 1 + top, 6, thumb};
        SDL_FillRect(canvas_, &bar, kThumbColour);
    }
    if (painter_) {
        const int height = painter_->LineHeight();
        // Stops one pixel short of the scroll bar, so long lines are cut off before it.
        SDL_Rect clip{kListRect.x + 1, kListRect.y + 1, kListRect.w - 9, kListRect.h - 2};
        int baseline = kListRect.y + kTextInset + painter_->Ascent();
        for (int i = scroll_; i < int(lines.size()) && i < scroll_ + visible; ++i, baseline += height)
            painter_->Draw(canvas_, clip, kListRect.x + kTextInset, baseline, platform::Cp932ToUtf8(lines[std::size_t(i)]),
                           0x00);
        const char* label = "Clear";
        int x = kButtonRect.x + (kButtonRect.w - painter_->MeasureWidth(label)) / 2;
        // Centres the ascent height in the button, then lifts the baseline by one pixel.
        int base = kButtonRect.y + (kButtonRect.h + painter_->Ascent()) / 2 - 1;
        painter_->Draw(canvas_, kButtonRect, x, base, label, 0x00);
    }
    if (SDL_Surface* screen = platform::PlainWindowSurface(window_)) {
        SDL_BlitSurface(canvas_, nullptr, screen, nullptr);
        SDL_UpdateWindowSurface(window_);
    }
}

}  // namespace rv::window
