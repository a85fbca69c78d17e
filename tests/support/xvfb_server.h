// An X server of a test's own (Xvfb) for whole runs in a real window, and
// the programs of the machine that act on it (xdotool).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace rv::test {

// True when `program` is an executable in one of PATH's folders.
bool OnPath(const std::string& program);

// Runs a program found on PATH with `env` ("NAME=value") added to the
// environment, waits for it and gives its standard output; its wait status
// lands in *status (-1 when it could not be started).
std::string RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int* status);

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts Xvfb with one screen ("800x600x24") on a display number it
    // picks itself, and waits until it takes clients; false, with the reason
    // in *error, when it does not.
    bool Start(const std::string& screen, std::string* error);
    // ":N" once started.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace rv::test
