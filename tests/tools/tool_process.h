// Runs a tool of the program folder (Brontal, Gremble) as a child process in
// a given working folder, and tells how it ended: its exit code or the signal
// that killed it, what it printed, and whether a sanitizer reported anything.
#pragma once

#include <string>
#include <vector>

namespace rv::test {

struct ToolResult {
    int exitCode = -1;  // -1 when a signal ended it or it timed out
    int signal = 0;
    std::string out, err;
    // The child ended by itself with `code` and no sanitizer report.
    bool EndedWith(int code) const {
        return signal == 0 && exitCode == code && err.find("Sanitizer") == std::string::npos &&
               err.find("runtime error:") == std::string::npos;
    }
};

// `program` is a file name in build/bin; `folder` becomes the working folder.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder);

}  // namespace rv::test
