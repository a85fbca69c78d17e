// The log's lines: numbered "%03d : %s" as they arrive and kept sorted by
// byte order, as a sorted list box keeps them. The counter lives as long as
// the module and keeps counting when the lines are cleared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv::window {

class LogLines {
public:
    // Numbers `text` (CP932) with the next count, cut to 255 bytes; inserts it
    // in order and returns it.
    const std::string& Add(const char* text);
    // Empties the list; the count goes on.
    void Clear() { lines_.clear(); }

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    int32_t counter_ = 0;
    std::vector<std::string> lines_;
};

}  // namespace rv::window
