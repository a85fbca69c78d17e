/*
 * Numbers each text and files it in order; the reference Add returns lasts only until the next Add
 * or Clear.
 */
#include "window/log_lines.h"

#include <algorithm>
#include <cstdio>

namespace rv::window {

const std::string& LogLines::Add(const char* text) {
    counter_ = int32_t(uint32_t(counter_) + 1u);  // wraps instead of overflowing
    char line[256];
    std::snprintf(line, sizeof line, "%03d : %s", counter_, text ? text : "");
    std::string entry(line);
    auto at = std::upper_bound(lines_.begin(), lines_.end(), entry);
    return *lines_.insert(at, std::move(entry));
}

}  // namespace rv::window
