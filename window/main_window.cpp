#include "window/main_window.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "contract/host_services.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "platform/pin_library.h"
#include "platform/x_errors.h"
#include "platform/text.h"
#include "window/arguments.h"
#include "window/input_events.h"
#include "window/input_recorder.h"
#include "window/key_names.h"
#include "window/log_window.h"
#include "window/method_ids.h"
#include "window/module_state.h"
#include "window/renderer_link.h"
#include "window/replay_feeder.h"

namespace rv::window {

namespace {

// SDL takes sizes of 1 and more; the upper bound stays well inside what X
// servers and renderers accept.
int SdlSize(int32_t n) { return std::clamp(n, 1, 16384); }

void CopyCut(char* to, std::size_t size, const char* from) {
    std::size_t n = strnlen(from, size - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
}

void RequestQuit() {
    if (HostServices* host = Module().host) host->RequestQuit();
}

}  // namespace

MainWindow::MainWindow() {
    // SDL frees its hints and bus connections only in SDL_Quit, which would
    // also stop the other plug-ins' subsystems.
    static const bool pinned = platform::PinLibraryOf(reinterpret_cast<const void*>(&SDL_InitSubSystem));
    (void)pinned;
    videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (videoReady_) {
        platform::KeepXErrorsFromEndingTheProcess();
        // Each pump step polls once; the end-of-poll marker would make every
        // other step after a burst of events come back empty.
        SDL_EventState(SDL_POLLSENTINEL, SDL_DISABLE);
    } else {
        std::fprintf(stderr, "Window.rvl: SDL video: %s\n", SDL_GetError());
    }
    Module().current = this;
}

MainWindow::~MainWindow() {
    ShutDownPlatform();
    if (Module().current == this) Module().current = nullptr;
}

void MainWindow::ShutDownPlatform(bool unloading) {
    Log().Close();
    keyboard_.Detach();
    if (window_) {
        if (!unloading) NotifyRendererWindowClosing(window_);
        SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    windowText_.clear();
    Module().focus = 0;
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoReady_ = false;
}

void MainWindow::SetClientSize(int32_t width, int32_t height) {
    clientWidth_ = width;
    clientHeight_ = height;
}

void MainWindow::CreateMainWindow() {
    if (window_ || !videoReady_) return;
    // Made with what the renderer will need, so that SDL never has to make
    // the window again for it; without those flags when they cannot be had.
    const uint32_t rendererFlags = RendererWindowFlags();
    window_ = SDL_CreateWindow("Lumivane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SdlSize(clientWidth_),
                               SdlSize(clientHeight_), SDL_WINDOW_HIDDEN | rendererFlags);
    if (!window_ && rendererFlags)
        window_ = SDL_CreateWindow("Lumivane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   SdlSize(clientWidth_), SdlSize(clientHeight_), SDL_WINDOW_HIDDEN);
    if (!window_) {
        std::fprintf(stderr, "Window.rvl: no window: %s\n", SDL_GetError());
        return;
    }
    created_ = 1;
    windowText_ = "Lumivane";
    SizeAndCentre();
    SDL_ShowWindow(window_);
    // A window manager decorates the window only once it is shown; centre the
    // outer frame again with the borders it now has.
    SizeAndCentre();
    // The game reads keys, never text: with text input off an input method
    // cannot swallow key presses before they reach the keyboard sampler.
    SDL_StopTextInput();
    keyboard_.Attach();
}

void MainWindow::SizeAndCentre() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const int width = SdlSize(clientWidth_), height = SdlSize(clientHeight_);
    SDL_SetWindowSize(window_, width, height);
    const int outerWidth = width + left + right, outerHeight = height + top + bottom;
    SDL_Rect desktop{0, 0, outerWidth, outerHeight};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &desktop) != 0) desktop = {0, 0, outerWidth, outerHeight};
    // SDL places the client area; the outer frame is what gets centred.
    SDL_SetWindowPosition(window_, desktop.x + (desktop.w - outerWidth) / 2 + left,
                          desktop.y + (desktop.h - outerHeight) / 2 + top);
}

void MainWindow::ApplyWindowSize() {
    if (!window_) return;
    SizeAndCentre();
    SDL_ShowWindow(window_);
}

void* MainWindow::GetInstanceHandle() {
    // The module's load address, as a module handle is elsewhere.
    Dl_info info{};
    static const int anchor = 0;
    if (dladdr(&anchor, &info) == 0) return nullptr;
    return info.dli_fbase;
}

void MainWindow::SetWindowText(const char* text) {
    if (!window_ || windowText_ == text) return;
    windowText_ = text;
    SDL_SetWindowTitle(window_, platform::Cp932ToUtf8(windowText_).c_str());
}

void MainWindow::Update() {
    try {
        if (showFps_ && window_) {
            char text[136];
            int fps = Module().host ? Module().host->GetFps() : 0;
            // Cut to 135 bytes like every caption.
            if (std::snprintf(text, sizeof text, "%s / FPS= %d", caption_, fps) < 0) text[0] = 0;
            SetWindowText(text);
        }
        boundaryPending_ = 1;
        keyboard_.Sample(Module().focus != 0);
        if (glideFrames_ != 0) GlideStep();
    } catch (...) {
    }
}

void MainWindow::GlideCursor(int32_t x, int32_t y, int32_t frames) {
    glideFrames_ = frames >= 2 ? frames : 1;
    glideStep_ = 0;
    glideStartX_ = cursorX_;
    glideStartY_ = cursorY_;
    glideTargetX_ = x;
    glideTargetY_ = y;
}

void MainWindow::GlideStep() {
    ++glideStep_;
    const long double t = float(glideStep_) / float(glideFrames_);
    const long double x = (long double)glideTargetX_ * t + (long double)glideStartX_ * (1.0L - t);
    const long double y = (long double)glideTargetY_ * t + (long double)glideStartY_ * (1.0L - t);
    cursorX_ = int32_t(x);
    cursorY_ = int32_t(y);
    if (window_) SDL_WarpMouseInWindow(window_, cursorX_, cursorY_);
    if (glideStep_ >= glideFrames_) glideFrames_ = 0;
}

bool MainWindow::IsKeyHeld(uint8_t key) {
    try {
        return keyboard_.IsHeld(key);
    } catch (...) {
        return false;
    }
}

bool MainWindow::IsKeyPressed(uint8_t key) {
    try {
        return keyboard_.IsPressed(key);
    } catch (...) {
        return false;
    }
}

bool MainWindow::IsKeyReleased(uint8_t key) {
    try {
        return keyboard_.IsReleased(key);
    } catch (...) {
        return false;
    }
}

void MainWindow::PumpMessage() { PumpStep(0); }

void MainWindow::WaitMessage(int32_t milliseconds) { PumpStep(std::max(milliseconds, 1)); }

void MainWindow::PumpStep(int32_t waitMs) {
    try {
        if (boundaryPending_) {
            // The frame boundary. The wheel is cleared here rather than in the
            // frame update, so the turns made between two frames are seen by
            // the next frame's tasks and script.
            leftHistory_ = uint8_t(leftHistory_ >> 1);
            rightHistory_ = uint8_t(rightHistory_ >> 1);
            wheel_ = 0;
            boundaryPending_ = 0;
            Log().Refresh();
        }
        if (!videoReady_) {
            // No event can come: the wait is only the time.
            if (waitMs > 0) platform::Sleep(uint32_t(waitMs));
            return;
        }
        if (Feeder().IsReplaying() && FeedRecordedEvents()) return;
        SDL_Event event;
        if (!(waitMs > 0 ? SDL_WaitEventTimeout(&event, waitMs) : SDL_PollEvent(&event))) return;
        if (Feeder().IsReplaying() && IsUserInput(event, Log().WindowId())) {
            DiscardEvent(event);
            return;
        }
        HandleEvent(event);
        if (event.type == SDL_MOUSEMOTION) TakeQueuedMotion();
    } catch (...) {
    }
}

void MainWindow::TakeQueuedMotion() {
    // The motion events at the head of the queue belong to this step, so a
    // fast mouse cannot grow the queue; the events behind them keep their
    // order and their own steps.
    SDL_Event batch[64];
    for (;;) {
        int queued = SDL_PeepEvents(batch, 64, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        int motions = 0;
        while (motions < queued && batch[motions].type == SDL_MOUSEMOTION) ++motions;
        if (motions == 0) return;
        // The first `motions` motion events of the queue are exactly these.
        motions = SDL_PeepEvents(batch, motions, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
        for (int i = 0; i < motions; ++i) HandleEvent(batch[i]);
        if (motions < 64) return;
    }
}

bool MainWindow::FeedRecordedEvents() {
    // The frame's recorded events all come in this step, in their order, in
    // place of the user's input, which the replay ignores.
    const uint32_t windowId = window_ ? SDL_GetWindowID(window_) : 0;
    auto handle = [&](const platform::RecordedInput& input) { HandleEvent(SdlEventOf(input, windowId)); };
    return Feeder().Feed(FrameNumber(), handle) > 0;
}

bool MainWindow::IsLogWindow(uint32_t windowId) const {
    uint32_t log = Log().WindowId();
    return log != 0 && windowId == log;
}

void MainWindow::Press(uint8_t* history) {
    // Only the press is an event: holding or releasing adds nothing.
    if (*history & 2) return;
    *history |= 2;
    SDL_CaptureMouse(SDL_TRUE);
}

void MainWindow::HandleEvent(const SDL_Event& event) {
    if (Recorder().IsOpen()) Recorder().Record(event, Log().WindowId(), FrameNumber());
    switch (event.type) {
        case SDL_QUIT: RequestQuit(); break;
        case SDL_WINDOWEVENT:
            if (IsLogWindow(event.window.windowID)) {
                Log().HandleEvent(event);
            } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                RequestQuit();  // the window stays until the object goes
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                Module().focus = 1;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                Module().focus = 0;
                // Keys released elsewhere send no event here.
                keyboard_.ReleaseAllKeys();
            }
            break;
        case SDL_MOUSEMOTION:
            if (IsLogWindow(event.motion.windowID)) break;
            cursorX_ = uint16_t(event.motion.x);
            cursorY_ = uint16_t(event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (IsLogWindow(event.button.windowID)) {
                Log().HandleEvent(event);
            } else if (event.button.button == SDL_BUTTON_LEFT) {
                Press(&leftHistory_);
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                Press(&rightHistory_);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (!IsLogWindow(event.button.windowID) &&
                (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT))
                SDL_CaptureMouse(SDL_FALSE);
            break;
        case SDL_MOUSEWHEEL:
            if (IsLogWindow(event.wheel.windowID)) {
                Log().HandleEvent(event);
            } else {
                int delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
                if (delta != 0) wheel_ = delta < 0 ? -1 : 1;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (uint8_t code = KeyCodeOfScancode(event.key.keysym.scancode))
                keyboard_.SetKeyState(code, event.type == SDL_KEYDOWN);
            break;
        case SDL_DROPBEGIN:
            inDrop_ = true;
            dropTaken_ = false;
            break;
        case SDL_DROPCOMPLETE: inDrop_ = false; break;
        case SDL_DROPFILE:
            HandleDrop(event.drop);
            SDL_free(event.drop.file);
            break;
        case SDL_DROPTEXT: SDL_free(event.drop.file); break;
        default: break;
    }
}

void MainWindow::HandleDrop(const SDL_DropEvent& drop) {
    if (!acceptDrops_ || !drop.file || IsLogWindow(drop.windowID)) return;
    // One drop may bring several files; only its first one counts.
    if (inDrop_ && dropTaken_) return;
    dropTaken_ = true;
    CopyCut(droppedFile_, sizeof droppedFile_, platform::Utf8ToCp932(drop.file).c_str());
    if (dropLabel_[0] && Module().host) Module().host->JumpToLabel(dropLabel_);
}

int32_t MainWindow::KeyQuery(ArgumentList* args, bool (KeyboardSampler::*query)(uint8_t)) {
    Value name = Argument(args, 0);
    int code = FindKeyCode(name.ToText());
    if (code < 0) return 0;
    return (keyboard_.*query)(uint8_t(code)) ? 1 : 0;
}

Value* MainWindow::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    try {
        switch (method) {
            case kOpen: {
                Value width = Argument(args, 0), height = Argument(args, 1);
                SetClientSize(width.ToInteger(), height.ToInteger());
                CreateMainWindow();
                return Answer(result, 1);
            }
            case kClose: RequestQuit(); return Answer(result, 1);
            case kCursorX: return Answer(result, GetCursorX());
            case kCursorY: return Answer(result, GetCursorY());
            case kCursorZ: return Answer(result, GetWheel());
            case kLeftUp: return Answer(result, IsLeftUp());
            case kLeftDown: return Answer(result, IsLeftDown());
            case kLeftClick: return Answer(result, IsLeftClick());
            case kRightUp: return Answer(result, IsRightUp());
            case kRightDown: return Answer(result, IsRightDown());
            case kRightClick: return Answer(result, IsRightClick());
            case kSetCursor:
                if (ArgumentCount(args) >= 2) {
                    Value x = Argument(args, 0), y = Argument(args, 1), frames = Argument(args, 2);
                    GlideCursor(x.ToInteger(), y.ToInteger(), frames.ToInteger());
                }
                return Answer(result, 1);
            case kActive: return Answer(result, glideFrames_ != 0 ? 1 : 0);
            case kSetWindowName:
                if (window_) {
                    Value text = Argument(args, 0);
                    CopyCut(caption_, sizeof caption_, text.ToText());
                    SetWindowText(caption_);
                }
                return Answer(result, 1);
            case kShowFps: {
                Value flag = Argument(args, 0);
                showFps_ = flag.ToInteger();
                return Answer(result, 0);
            }
            case kMessageBox: {
                Value text = Argument(args, 0);
                char title[256];
                CopyCut(title, sizeof title, windowText_.c_str());
                platform::ShowMessageCp932(text.ToText(), title, window_);
                return Answer(result, 0);
            }
            case kGetKey: return Answer(result, KeyQuery(args, &KeyboardSampler::IsHeld));
            case kGetKeyDown: return Answer(result, KeyQuery(args, &KeyboardSampler::IsPressed));
            case kGetKeyUp: return Answer(result, KeyQuery(args, &KeyboardSampler::IsReleased));
            case kActiveDrag:
                acceptDrops_ = window_ != nullptr;
                if (ArgumentCount(args) >= 1) {
                    Value label = Argument(args, 0);
                    CopyCut(dropLabel_, sizeof dropLabel_, label.ToText());
                }
                return Answer(result, 0);
            case kNonActiveDrag: acceptDrops_ = false; return Answer(result, 0);
            case kGetDragFileName:
                *result = Value::String(droppedFile_);
                droppedFile_[0] = 0;
                return result;
            default: return Answer(result, 0);
        }
    } catch (...) {
        return Answer(result, 0);
    }
}

}  // namespace rv::window
