// The log window: a small second window beside the main one with a sorted
// list of numbered lines and a "Clear" button, drawn in software into the
// window's surface. Where no display is there every line also goes to
// stderr, so a headless run keeps its log.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/text_painter.h"
#include "window/log_lines.h"

namespace rv::window {

class LogWindow {
public:
    LogWindow() = default;
    ~LogWindow() { Close(); }
    LogWindow(const LogWindow&) = delete;
    LogWindow& operator=(const LogWindow&) = delete;

    bool IsOpen() const { return window_ != nullptr; }
    // Makes the window with its outer top-left corner at the owner's top-right
    // corner (centred when there is no owner); false when it cannot be made.
    bool Open(SDL_Window* owner);
    // Destroys the window and its lines; the line count goes on.
    void Close();
    // Adds a line (CP932 text); ignored while the window is closed.
    void Put(const char* text);

    uint32_t WindowId() const { return id_; }
    // An event addressed to the log window: the button, the wheel, exposure.
    void HandleEvent(const SDL_Event& event);
    // Redraws when the lines or the view changed since the last drawing.
    void Refresh();

private:
    void Paint();
    int VisibleLines() const;
    void ClampScroll();

    SDL_Window* window_ = nullptr;
    uint32_t id_ = 0;
    SDL_Surface* canvas_ = nullptr;
    std::unique_ptr<platform::TextPainter> painter_;
    LogLines lines_;
    int scroll_ = 0;  // index of the first line shown
    bool dirty_ = false;
};

}  // namespace rv::window
