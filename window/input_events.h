// Game input as recordings hold it: which SDL events the game acts on, and the
// SDL event a recorded line stands for. A replay hands those events to the same
// event handling the user's take, so the game cannot tell the two apart.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/recording.h"

namespace rv::window {

// The user's input to the game, which a replay replaces with the recorded
// events: the mouse, keys (repeats too), the focus, drops and the close box of
// the game window. Not the log window's own mouse and window events, and not
// SDL_QUIT, which a replay obeys as an interruption.
bool IsUserInput(const SDL_Event& event, uint32_t logWindowId);

// The recorded form of `event`, false when the game does nothing with it:
// besides what IsUserInput leaves out, key repeats, keys without a key code,
// buttons other than left and right, a wheel without a turn and dropped texts.
// SDL_QUIT is recorded.
bool RecordedInputOf(const SDL_Event& event, uint32_t logWindowId, int32_t frame, platform::RecordedInput* input);

// The SDL event that `input` stands for, addressed to the window `windowId`.
// A dropped file's path is SDL_strdup'ed, as SDL's own are; the handler frees it.
SDL_Event SdlEventOf(const platform::RecordedInput& input, uint32_t windowId);

// Frees what an event that is not handled owns (a drop's path or text).
void DiscardEvent(const SDL_Event& event);

}  // namespace rv::window
