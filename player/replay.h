// The player's side of a replay (RV_REPLAY; the window plug-in feeds the
// recorded events): the recording's checkpoints at the ends of their frames,
// and the run's end at the recording's end frame.
//
// Every checkpoint writes its file (NAME.txt for variables, named as the
// compiler's symbol file names them; NAME.png for a screen) into the output
// folder, the recording's own by default. In a check (RV_REPLAY_CHECK=1) a
// checkpoint marked match is compared instead with the stored file of its
// name beside the recording, which is never written over; when they differ
// the checkpoint's file is written as NAME.actual.txt (NAME.actual.png, with
// NAME.diff.png showing the pixels that differ) into the output folder and
// the difference is reported on stderr. A check also fails when a
// checkpoint is never reached or the run ends before the recording does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/png_file.h"
#include "platform/recording.h"
#include "player/script_image.h"
#include "player/script_symbols.h"

namespace rv::player {

// What reading the screen gave.
enum class ScreenRead {
    Read,
    NoGraphicsPlugin,  // the game folder has no Pixmoor.rvl
    NoBackBuffer,      // no PIXMOOR_INIT object yet, or it has no device
    Unreadable,        // the renderer could not read the back buffer
};

// Where a replay takes its screens from: the last frame drawn, as the window
// shows it (opaque).
class ScreenSource {
public:
    virtual ScreenRead ReadScreen(platform::ArgbPicture* screen) = 0;

protected:
    ~ScreenSource() = default;
};

struct ReplaySettings {
    std::string recording;  // RV_REPLAY
    std::string output;     // RV_REPLAY_OUT, else the recording's folder
    bool check = false;     // RV_REPLAY_CHECK=1
};

// The settings of this run, none when RV_REPLAY is not set.
std::optional<ReplaySettings> ReplaySettingsFromEnvironment();

class Replay {
public:
    explicit Replay(ReplaySettings settings);

    // Reads the recording; false, with the message shown, when it cannot be
    // used.
    bool Load();
    // After frame `frame`'s script slice: runs its checkpoints; true when the
    // run ends with this frame.
    bool AtFrameEnd(int32_t frame, ScriptImage& image, ScreenSource& screens);
    // The run ended in frame `frame`: reports what was not reached and the
    // checks' count; the run's outcome (an export 4 result).
    int32_t Finish(int32_t frame);

private:
    void Variables(const platform::Checkpoint& point, ScriptImage& image);
    void Screen(const platform::Checkpoint& point, ScreenSource& screens);
    // The compiler's names for the variables, read at the first dump; null
    // when there are none for this script.
    const ScriptSymbols* Symbols();
    // Writes `bytes` (or the picture) as `file` of the output folder; false,
    // reported, on failure.
    bool WriteOutput(const std::string& file, const std::string& bytes);
    bool WriteOutput(const std::string& file, const platform::ArgbPicture& picture);
    std::string OutputPath(const std::string& file) const { return settings_.output + "/" + file; }
    void Fail(const platform::Checkpoint& point, const std::string& what);

    ReplaySettings settings_;
    std::string folder_;  // the recording's
    platform::Recording recording_;
    std::size_t next_ = 0;  // the first checkpoint not run yet
    int32_t checks_ = 0, failures_ = 0;
    bool symbolsRead_ = false;
    SymbolsStatus symbolsStatus_ = SymbolsStatus::Missing;
    ScriptSymbols symbols_;
};

}  // namespace rv::player
