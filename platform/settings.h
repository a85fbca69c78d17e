// Settings from the environment (RV_VIRTUAL_CLOCK, RV_RECORD, ...), for tests,
// tools and authors; a game itself has none.
#pragma once

#include <cstdlib>

namespace rv::platform {

// Recording a play and replaying it (docs/testing-games.md): the file a run
// records its input into, the recording it replays, "1" to check the
// replay's checkpoints, and the folder the replay writes into.
inline constexpr const char* kRecordSetting = "RV_RECORD";
inline constexpr const char* kReplaySetting = "RV_REPLAY";
inline constexpr const char* kReplayCheckSetting = "RV_REPLAY_CHECK";
inline constexpr const char* kReplayOutSetting = "RV_REPLAY_OUT";
// "1" where nobody sees the window (a headless replay): the graphics plug-in
// presents nothing and draws a frame only when something reads the screen.
inline constexpr const char* kDrawWhenReadSetting = "RV_DRAW_WHEN_READ";

// The setting's text; null when it is not set or empty.
inline const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace rv::platform
