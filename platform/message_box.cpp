/*
 * Builds a modal message box from a plain SDL window and runs it to an answer. ShowOwnBox brings
 * up SDL's video, makes an OwnBox, and takes both down again in reverse order. The constructor
 * measures and places text and buttons once through LayOut, and both painting and hit testing read
 * that same Layout, so what is drawn is what can be clicked. Run then pumps the event queue,
 * passing the box's events to Handle until one yields an answer other than -3; hover and press
 * changes on the way only repaint.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <algorithm>

#include "platform/pin_library.h"
#include "platform/x_errors.h"
#include "platform/plain_window.h"
#include "platform/text_painter.h"

namespace rv::platform {

namespace {

constexpr int kFontSize = 14;
constexpr int kMargin = 16;
constexpr int kButtonHeight = 28;
constexpr int kButtonPadding = 24;
constexpr int kButtonMinWidth = 88;
constexpr int kGap = 8;
constexpr int kMinWidth = 240;
constexpr int kMaxTextWidth = 560;

// Colours are opaque ARGB values written straight into the canvas, so they depend on its
// SDL_PIXELFORMAT_ARGB8888 format.
constexpr uint32_t kFaceColour = 0xFFF0F0F0;
constexpr uint32_t kFrameColour = 0xFF7A7A7A;
constexpr uint32_t kDefaultFrameColour = 0xFF0064C8;
constexpr uint32_t kButtonColour = 0xFFE1E1E1;
constexpr uint32_t kHoverColour = 0xFFE5F1FB;
constexpr uint32_t kPressedColour = 0xFFCCE4F7;

// The text in lines no wider than `width`: its own line breaks, and a long
// line broken after its last blank that fits, or else at the character
// that does not fit (Japanese has no blanks to break at).
std::vector<std::string> WrapLines(TextPainter& painter, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The `<=` lets an empty text, or one ending in a line break, give a last empty line; trailing
    // empty lines are removed at the end, so an empty text gives no lines at all.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (painter.MeasureWidth(line) > width) {
            // At least one character a line, however narrow the box.
            std::size_t cut = 0, blank = std::string::npos;
            int used = 0;
            for (std::size_t at = 0; at < line.size();) {
                std::size_t next = at;
                char32_t c = NextCodePoint(line, &next);
                used += painter.MeasureWidth(std::string_view(line).substr(at, next - at));
                // Without the `cut > 0` test a first character wider than the box would leave the
                // line uncut and the outer loop endless.
                if (cut > 0 && used > width) break;
                if (c == ' ') blank = at;
                cut = at = next;
            }
            // With characters 10 wide and a width of 100, "hello world foo" stops at the d (110);
            // the blank at 5 gives the line "hello" and leaves "world foo". A blank at position 0
            // is ignored, as cutting there would add an empty line.
            std::size_t rest = cut;
            if (blank != std::string::npos && blank > 0) {
                cut = blank;
                rest = blank + 1;
            }
            lines.push_back(line.substr(0, cut));
            line = line.substr(rest);
        }
        lines.push_back(line);
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

struct Layout {
    std::vector<std::string> lines;
    std::vector<SDL_Rect> buttons;
    int width = 0, height = 0;
};

// The buttons in one row centred under the text, or, where the row would be
// wider than the box may be, in a column of buttons of one width.
Layout LayOut(TextPainter& painter, const std::string& text, const std::vector<std::string>& labels, int maxWidth) {
    Layout layout;
    const int content = std::max(kMinWidth - 2 * kMargin, maxWidth - 2 * kMargin);
    layout.lines = WrapLines(painter, text, content);
    int textWidth = 0;
    for (const std::string& line : layout.lines) textWidth = std::max(textWidth, painter.MeasureWidth(line));

    std::vector<int> widths;
    // Starting at -kGap cancels the gap added before the first button: two buttons of 88 give -8 +
    // 96 + 96 = 184.
    int row = -kGap, widest = 0;
    for (const std::string& label : labels) {
        widths.push_back(std::max(kButtonMinWidth, painter.MeasureWidth(label) + kButtonPadding));
        row += kGap + widths.back();
        widest = std::max(widest, widths.back());
    }
    const bool inRow = row <= content;
    const int buttonsWidth = inRow ? row : std::min(widest, content);
    layout.width = std::max(kMinWidth, std::max(textWidth, buttonsWidth) + 2 * kMargin);

    int y = kMargin + int(layout.lines.size()) * painter.LineHeight();
    if (!layout.lines.empty()) y += kMargin;
    int x = (layout.width - buttonsWidth) / 2;
    for (int w : widths) {
        if (inRow) {
            layout.buttons.push_back({x, y, w, kButtonHeight});
            x += w + kGap;
        } else {
            layout.buttons.push_back({x, y, buttonsWidth, kButtonHeight});
            y += kButtonHeight + kGap;
        }
    }
    if (inRow && !labels.empty()) y += kButtonHeight + kGap;
    // A row or a column of buttons leaves a trailing kGap, removed here before the bottom margin:
    // one text line of height h and one row give 16 + h + 16 + 28 + 16.
    layout.height = y - kGap + kMargin;
    return layout;
}

void FillFrame(SDL_Surface* s, const SDL_Rect& r, int thickness, uint32_t frame, uint32_t inside) {
    SDL_FillRect(s, &r, frame);
    SDL_Rect in{r.x + thickness, r.y + thickness, r.w - 2 * thickness, r.h - 2 * thickness};
    SDL_FillRect(s, &in, inside);
}

int ButtonAt(const Layout& layout, int x, int y) {
    SDL_Point p{x, y};
    for (std::size_t i = 0; i < layout.buttons.size(); ++i)
        if (SDL_PointInRect(&p, &layout.buttons[i])) return int(i);
    return -1;
}

// Owns the window and its canvas. Either may be missing after construction, so IsOpen must hold
// before Run, which paints without checking; the destructor copes with both cases.
class OwnBox {
public:
    OwnBox(const std::string& text, const std::string& caption, const std::vector<std::string>& labels,
           int defaultButton, SDL_Window* owner)
        : labels_(labels), defaultButton_(defaultButton), painter_("IPAGothic", kFontSize) {
        SDL_Rect display{0, 0, 1024, 768};
        int index = owner ? SDL_GetWindowDisplayIndex(owner) : 0;
        if (index < 0 || SDL_GetDisplayUsableBounds(index, &display) != 0) SDL_GetDisplayBounds(0, &display);
        layout_ = LayOut(painter_, text, labels_, std::min(kMaxTextWidth + 2 * kMargin, display.w - 2 * kMargin));
        // This value tells SDL to centre on the given display and is no coordinate, so it serves
        // for y as well.
        int x = SDL_WINDOWPOS_CENTERED_DISPLAY(std::max(index, 0)), y = x;
        if (owner) {
            // With an owner at x 100 and 800 wide, a box 300 wide goes to 350 if the display has
            // room. The outer max wins when the box is larger than the display, so its top left
            // corner stays visible.
            int ox = 0, oy = 0, ow = 0, oh = 0;
            SDL_GetWindowPosition(owner, &ox, &oy);
            SDL_GetWindowSize(owner, &ow, &oh);
            // Centred on the owner, and on the display as far as it fits.
            x = std::max(display.x, std::min(ox + (ow - layout_.width) / 2, display.x + display.w - layout_.width));
            y = std::max(display.y, std::min(oy + (oh - layout_.height) / 2, display.y + display.h - layout_.height));
        }
        // Created hidden so that the link to the owner is set before the window first appears.
        window_ = SDL_CreateWindow(caption.c_str(), x, y, layout_.width, layout_.height, SDL_WINDOW_HIDDEN);
        if (!window_) return;
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, layout_.width, layout_.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (owner) SDL_SetWindowModalFor(window_, owner);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
    }
    ~OwnBox() {
        if (canvas_) SDL_FreeSurface(canvas_);
        if (window_) SDL_DestroyWindow(window_);
    }
    OwnBox(const OwnBox&) = delete;
    OwnBox& operator=(const OwnBox&) = delete;

    bool IsOpen() const { return window_ && canvas_; }

    // Waits for the answer; events of other windows are kept or dropped as
    // the header says.
    int Run() {
        const uint32_t id = SDL_GetWindowID(window_);
        std::vector<SDL_Event> kept;
        // -3 means no answer yet; button indexes start at 0 and -1 is a closed box, so it clashes
        // with neither.
        int answer = -3;
        Paint();
        while (answer == -3) {
            SDL_Event e;
            if (!SDL_WaitEvent(&e)) break;
            if (WindowOf(e) == id) {
                answer = Handle(e);
            } else if (IsInput(e.type)) {
                // SDL leaves the dropped text to the receiver of the event, so discarding the
                // event means freeing it here.
                if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
            } else {
                // Held aside until the loop ends, because an event put back at once would be read
                // again and the loop would spin. A quit request ends the box but is kept too, so
                // whoever reads the queue next still receives it.
                kept.push_back(e);
                if (e.type == SDL_QUIT) answer = -1;
            }
        }
        if (!kept.empty()) SDL_PeepEvents(kept.data(), int(kept.size()), SDL_ADDEVENT, 0, 0);
        return answer == -3 ? -1 : answer;
    }

private:
    // Covers keyboard, text, mouse, touch and dropped files. Joystick and controller events lie
    // between the ranges and are therefore kept for later.
    static bool IsInput(uint32_t type) {
        return (type >= SDL_KEYDOWN && type < SDL_JOYAXISMOTION) || (type >= SDL_FINGERDOWN && type <= SDL_MULTIGESTURE) ||
               (type >= SDL_DROPFILE && type <= SDL_DROPCOMPLETE);
    }
    // Events not listed, such as text input or the mouse wheel, give 0, which is no window's id,
    // so Run treats them by type even when they came from the box.
    static uint32_t WindowOf(const SDL_Event& e) {
        switch (e.type) {
            case SDL_WINDOWEVENT: return e.window.windowID;
            case SDL_KEYDOWN:
            case SDL_KEYUP: return e.key.windowID;
            case SDL_MOUSEMOTION: return e.motion.windowID;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: return e.button.windowID;
            default: return 0;
        }
    }

    // The answer, or -3 while the box stays.
    int Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return -1;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) Paint();
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) Hover(-1);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    return defaultButton_ >= 0 && defaultButton_ < int(labels_.size()) ? defaultButton_ : -1;
                if (e.key.keysym.sym == SDLK_ESCAPE) return -1;
                break;
            case SDL_MOUSEMOTION: Hover(ButtonAt(layout_, e.motion.x, e.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    pressed_ = ButtonAt(layout_, e.button.x, e.button.y);
                    Paint();
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    // A click is a press and a release on the same button.
                    int at = ButtonAt(layout_, e.button.x, e.button.y), was = pressed_;
                    pressed_ = -1;
                    // `at >= 0` matters because a press and a release both outside the buttons are
                    // equal at -1. A press on button 0 released over button 1 answers nothing.
                    if (at >= 0 && at == was) return at;
                    Paint();
                }
                break;
            default: break;
        }
        return -3;
    }

    void Hover(int button) {
        if (button == hover_) return;
        hover_ = button;
        Paint();
    }

    void Paint() {
        SDL_FillRect(canvas_, nullptr, kFaceColour);
        const SDL_Rect all{0, 0, layout_.width, layout_.height};
        int baseline = kMargin + painter_.Ascent();
        for (const std::string& line : layout_.lines) {
            painter_.Draw(canvas_, all, kMargin, baseline, line, 0x00);
            baseline += painter_.LineHeight();
        }
        for (std::size_t i = 0; i < layout_.buttons.size(); ++i) {
            const SDL_Rect& r = layout_.buttons[i];
            // Pressed wins over hovered, and stays shown while the pointer is dragged off, until
            // the release.
            uint32_t face = int(i) == pressed_ ? kPressedColour : int(i) == hover_ ? kHoverColour : kButtonColour;
            if (int(i) == defaultButton_) FillFrame(canvas_, r, 2, kDefaultFrameColour, face);
            else FillFrame(canvas_, r, 1, kFrameColour, face);
            int x = r.x + (r.w - painter_.MeasureWidth(labels_[i])) / 2;
            // Centres the label by its ascent: in a button 28 high, an ascent of 12 puts the
            // baseline 18 below the top.
            int base = r.y + (r.h + painter_.Ascent()) / 2 - 2;
            painter_.Draw(canvas_, r, x, base, labels_[i], 0x00);
        }
        if (SDL_Surface* screen = PlainWindowSurface(window_)) {
            SDL_BlitSurface(canvas_, nullptr, screen, nullptr);
            SDL_UpdateWindowSurface(window_);
        }
    }

    std::vector<std::string> labels_;
    int defaultButton_;
    TextPainter painter_;
    Layout layout_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* canvas_ = nullptr;
    int hover_ = -1, pressed_ = -1;
};

}  // namespace

int ShowOwnBox(const std::string& text, const std::string& caption, const std::vector<std::string>& buttons,
               int defaultButton, SDL_Window* owner) {
    // SDL's state lives until SDL_Quit, which is not ours to call.
    static const bool pinned = PinLibraryOf(reinterpret_cast<const void*>(&SDL_InitSubSystem));
    (void)pinned;
    // A box shown before any window (the development dialog, a missing game
    // file) starts SDL's video itself; without SDL's signal handlers, so
    // Ctrl-C still ends such a process.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    if (!started) return -2;
    KeepXErrorsFromEndingTheProcess();
    int answer = -2;
    // The box takes the keyboard focus; where no window manager hands it back
    // when the box goes, the owner (else the window that had it) gets it back
    // from here.
    SDL_Window* focused = owner ? owner : SDL_GetKeyboardFocus();
    {
        // The inner scope destroys the window before the focus is handed back and before the video
        // subsystem is released.
        OwnBox box(text, caption, buttons, defaultButton, owner);
        if (box.IsOpen()) answer = box.Run();
    }
    if (focused) SDL_SetWindowInputFocus(focused);
    // Balances the SDL_InitSubSystem above; SDL counts these calls, so video that was already
    // running goes on.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return answer;
}

}  // namespace rv::platform
