/*
 * Loads a recording whole, ready for Feed to step through.
 */
#include "window/replay_feeder.h"

namespace rv::window {

void ReplayFeeder::Load(const std::string& path) {
    Clear();
    replaying_ = true;
    platform::Recording recording;
    std::string error;
    // A failed read leaves replaying_ true with nothing to feed.
    if (platform::ReadRecording(path, &recording, &error)) inputs_ = std::move(recording.inputs);
}

void ReplayFeeder::Clear() {
    replaying_ = false;
    inputs_.clear();
    next_ = 0;
}

}  // namespace rv::window
