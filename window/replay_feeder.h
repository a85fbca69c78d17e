// RV_REPLAY: the recorded events, handed to the game window in the frames they
// were recorded in, in place of the user's input. One per module, loaded for
// one run. The player reads the same recording for its checkpoints and its
// end, and reports a damaged one; the feeder then has nothing to feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/recording.h"

namespace rv::window {

class ReplayFeeder {
public:
    // Replays `path`: from now on the user's input is ignored.
    void Load(const std::string& path);
    void Clear();
    bool IsReplaying() const { return replaying_; }

    // Calls `handle` with every recorded event of the frames up to `frame` not
    // handed over yet, in order; the number of them.
    template <class Handle>
    std::size_t Feed(int32_t frame, Handle&& handle) {
        std::size_t fed = 0;
        for (; next_ < inputs_.size() && inputs_[next_].frame <= frame; ++next_, ++fed) handle(inputs_[next_]);
        return fed;
    }

private:
    bool replaying_ = false;
    std::vector<platform::RecordedInput> inputs_;
    std::size_t next_ = 0;
};

}  // namespace rv::window
