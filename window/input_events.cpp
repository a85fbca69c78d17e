/*
 * Translates input both ways between SDL events and RecordedInput. RecordedInputOf passes an event
 * through IsUserInput, narrows it further by type and packs what is left into x, y and file;
 * SdlEventOf unpacks those fields into a fresh event for a given window. What x means depends on
 * the kind: a pointer column, a button, a wheel turn or an SDL scancode. The two switches must
 * therefore change together, or a recorded line replays as something else.
 */
#include "window/input_events.h"

#include "window/key_names.h"

namespace rv::window {

namespace {

using platform::InputKind;
using platform::RecordedInput;

// SDL keeps the window id in a different union member for each event type. Types not listed give
// 0, which is no SDL window's id.
uint32_t WindowOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return event.window.windowID;
        case SDL_MOUSEMOTION: return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.windowID;
        case SDL_MOUSEWHEEL: return event.wheel.windowID;
        case SDL_DROPFILE: return event.drop.windowID;
        default: return 0;
    }
}

SDL_Event WindowEvent(uint32_t windowId, SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = what;
    return e;
}

// The position stays 0, since a recorded press or release holds just the button; pointer positions
// travel in Motion records.
SDL_Event ButtonEvent(uint32_t windowId, bool down, int32_t button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    // The recorded number goes in as SDL's own button number, with no mapping back from
    // platform::kLeftButton or kRightButton, so the two numberings must agree.
    e.button.button = uint8_t(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    return e;
}

SDL_Event KeyEvent(uint32_t windowId, bool down, int32_t scancode) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    // Only the scancode is recorded; the symbol comes from the keyboard layout in force at replay,
    // and the modifiers stay 0.
    e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    return e;
}

SDL_Event DropEvent(uint32_t windowId, uint32_t type, const char* file) {
    SDL_Event e{};
    e.type = type;
    e.drop.windowID = windowId;
    // The copy must come from SDL's allocator, because DiscardEvent releases it with SDL_free.
    e.drop.file = file ? SDL_strdup(file) : nullptr;
    return e;
}

}  // namespace

bool IsUserInput(const SDL_Event& event, uint32_t logWindowId) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
        case SDL_DROPTEXT: return true;
        case SDL_WINDOWEVENT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        // A logWindowId of 0 excludes no window. With 2, a motion in window 2 is refused and one
        // in window 1 accepted, while a key event counts in either.
        case SDL_DROPFILE: return logWindowId == 0 || WindowOf(event) != logWindowId;
        default: return false;
    }
}

// The record is reset first, so a false return leaves nothing from an earlier event in it, just
// the new frame number.
bool RecordedInputOf(const SDL_Event& event, uint32_t logWindowId, int32_t frame, RecordedInput* input) {
    *input = RecordedInput{};
    input->frame = frame;
    // Tested before IsUserInput, which answers false for SDL_QUIT and would keep it out of the
    // recording.
    if (event.type == SDL_QUIT) {
        input->kind = InputKind::Quit;
        return true;
    }
    if (!IsUserInput(event, logWindowId)) return false;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) input->kind = InputKind::Close;
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input->kind = InputKind::FocusIn;
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input->kind = InputKind::FocusOut;
            else return false;
            return true;
        case SDL_MOUSEMOTION:
            input->kind = InputKind::Motion;
            input->x = event.motion.x;
            input->y = event.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) return false;
            input->kind = event.type == SDL_MOUSEBUTTONDOWN ? InputKind::Press : InputKind::Release;
            input->x = event.button.button == SDL_BUTTON_LEFT ? platform::kLeftButton : platform::kRightButton;
            return true;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports the opposite sign, so a flipped y of -2 is stored as 2.
            // SdlEventOf can then mark each replayed turn as normal.
            int32_t turn = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (turn == 0) return false;
            input->kind = InputKind::Wheel;
            input->x = turn;
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A repeat only says again that the key is down.
            if (event.key.repeat || KeyCodeOfScancode(event.key.keysym.scancode) == 0) return false;
            input->kind = event.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
            // The scancode is kept rather than the key code: two scancodes can share one code, so
            // the code could not be turned back into an event.
            input->x = event.key.keysym.scancode;
            return true;
        case SDL_DROPBEGIN: input->kind = InputKind::DropBegin; return true;
        case SDL_DROPCOMPLETE: input->kind = InputKind::DropEnd; return true;
        case SDL_DROPFILE:
            if (!event.drop.file) return false;
            input->kind = InputKind::DropFile;
            input->file = event.drop.file;
            return true;
        // Dropped texts pass IsUserInput and end here.
        default: return false;
    }
}

SDL_Event SdlEventOf(const RecordedInput& input, uint32_t windowId) {
    switch (input.kind) {
        case InputKind::Motion: {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = windowId;
            e.motion.x = input.x;
            e.motion.y = input.y;
            return e;
        }
        case InputKind::Press: return ButtonEvent(windowId, true, input.x);
        case InputKind::Release: return ButtonEvent(windowId, false, input.x);
        case InputKind::Wheel: {
            SDL_Event e{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = windowId;
            e.wheel.y = input.x;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            return e;
        }
        case InputKind::KeyDown: return KeyEvent(windowId, true, input.x);
        case InputKind::KeyUp: return KeyEvent(windowId, false, input.x);
        case InputKind::FocusIn: return WindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_GAINED);
        case InputKind::FocusOut: return WindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_LOST);
        case InputKind::DropBegin: return DropEvent(windowId, SDL_DROPBEGIN, nullptr);
        case InputKind::DropFile: return DropEvent(windowId, SDL_DROPFILE, input.file.c_str());
        case InputKind::DropEnd: return DropEvent(windowId, SDL_DROPCOMPLETE, nullptr);
        case InputKind::Close: return WindowEvent(windowId, SDL_WINDOWEVENT_CLOSE);
        // Leaves the switch for the SDL_QUIT built below, which also answers a kind that no case
        // matches.
        case InputKind::Quit: break;
    }
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// Call this at most once per event, and not after a handler has freed the text: the event is const
// and keeps its old pointer.
void DiscardEvent(const SDL_Event& event) {
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
}

}  // namespace rv::window
