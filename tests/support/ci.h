// Tests that need a tool of the machine skip themselves where it is missing,
// except on CI (CI=true), where a missing tool must fail the run instead.
#pragma once

#include <cstdlib>
#include <cstring>

namespace rv::test {

inline bool OnCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace rv::test
