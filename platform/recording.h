// Recordings of a play: a text file of one line per input event or checkpoint,
// "<frame> <what> [arguments]". The window plug-in writes the events it
// receives and feeds them back in a replay; the player runs the checkpoints
// and ends the replay. The format is described for authors in
// docs/testing-games.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace rv::platform {

enum class InputKind : uint8_t {
    Motion,     // x, y: the cursor in client pixels
    Press,      // x: the button (kLeftButton, kRightButton)
    Release,    // x: the button
    Wheel,      // x: the turn, below 0 towards the user
    KeyDown,    // x: the SDL scancode
    KeyUp,      // x: the SDL scancode
    FocusIn,
    FocusOut,
    DropBegin,
    DropFile,   // file: the path (UTF-8)
    DropEnd,
    Close,      // the window's close box
    Quit,       // the application was asked to quit
};

inline constexpr int32_t kLeftButton = 1;
inline constexpr int32_t kRightButton = 3;

// One event, received by the game window in the frame `frame` (frames count
// from 0, the run's first frame).
struct RecordedInput {
    int32_t frame = 0;
    InputKind kind = InputKind::Motion;
    int32_t x = 0, y = 0;
    std::string file;

    bool operator==(const RecordedInput&) const = default;
};

enum class CheckpointKind : uint8_t { Screen, Variables };

// At the end of frame `frame`: save the screen as NAME.png or the script's
// variables as NAME.txt; `match` makes it a check as well: the saved file
// must match the stored one (a screen every channel within `tolerance`).
struct Checkpoint {
    int32_t frame = 0;
    CheckpointKind kind = CheckpointKind::Screen;
    std::string name;
    bool match = false;
    int32_t tolerance = 0;
    int32_t line = 0;  // in the recording, for reports
};

struct RV_PLATFORM_API Recording {
    // Each in frame order; lines of one frame keep their order in the file.
    std::vector<RecordedInput> inputs;
    std::vector<Checkpoint> checkpoints;
    int32_t endLine = -1;  // the frame of the end line, -1 without one

    // The frame at whose end a replay stops: the end line's; without one, the
    // frame after the last event (so the game sees it) or the last
    // checkpoint's, whichever is later.
    int32_t EndFrame() const;
};

// Parses a recording's text; `name` is the file's name in error messages.
// False with `error` set ("name:line: what is wrong") at the first damaged
// line, and `out` left empty.
RV_PLATFORM_API bool ParseRecording(std::string_view text, const std::string& name, Recording* out,
                                    std::string* error);
// Reads and parses a recording file.
RV_PLATFORM_API bool ReadRecording(const std::string& path, Recording* out, std::string* error);

// The line that records `input` (ending in a line break); ParseRecording reads
// it back as it was.
RV_PLATFORM_API std::string FormatInput(const RecordedInput& input);

// The lines that start a new recording: what the file is and how it reads.
RV_PLATFORM_API std::string RecordingHeader();

// A checkpoint name is a plain file name (letters, digits, '-', '_', '.', not
// starting with '.'), so a recording cannot name a file outside its folder.
RV_PLATFORM_API bool IsCheckpointName(std::string_view name);

}  // namespace rv::platform
