/*
 * Gives tests a private X server and runs programs that act on it. Start launches Xvfb and learns
 * its display number through a pipe, then tries to connect until the server answers; the
 * destructor ends the process. OnPath and RunProgram stand apart from the server: one looks a
 * program up, the other runs it to its end and collects its output. A caller passes Display() on
 * to such a program itself, since neither function knows of the server.
 */
#include "tests/support/xvfb_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace rv::test {

namespace {

using namespace std::chrono_literals;

bool AcceptsClients(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XCloseDisplay(x);
    return true;
}

}  // namespace

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    // For "/usr/bin:/bin" the first part ends at 8 and the next starts at 9; the last ends at 13,
    // the length, and start becomes 14, which ends the loop.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int* status) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.push_back(*e);
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    // The argument arrays need writable char pointers, hence the copies. Both string vectors are
    // complete before pointers are taken, as growth would move the strings.
    std::vector<std::string> argStrings = args;
    std::vector<char*> envp, argv;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    *status = -1;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, the read below would never see the end of the output.
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[512];
        // Reads to the end before waiting: a child that fills the pipe blocks until someone reads
        // it.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
        waitpid(pid, status, 0);
    }
    close(out[0]);
    return text;
}

XvfbServer::~XvfbServer() {
    // pid_ stays -1 until a start succeeds, and kill with -1 would signal all processes this user
    // may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool XvfbServer::Start(const std::string& screen, std::string* error) {
    // Xvfb writes the display number it took to the pipe. -noreset: the
    // server would otherwise start over each time its last client leaves
    // (the check below is one), refusing clients meanwhile.
    int ready[2];
    if (pipe(ready) != 0) return *error = "no pipe", false;
    // Only the read end closes on exec; Xvfb must inherit the write end, whose number it gets as
    // an argument.
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, an Xvfb that dies early ends the pipe, and the loop below stops
    // without using up its 15 seconds.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        pid_ = -1;
        return *error = "Xvfb cannot be started", false;
    }
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + 15s;
    // The number can arrive in pieces, so only the newline completes it. Polling in steps of 200
    // ms lets the deadline be checked in between.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, std::size_t(n));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) return *error = "Xvfb gave no display number", false;
    display_ = ":" + number.substr(0, number.find('\n'));
    // The display number can come before the server takes clients.
    deadline = std::chrono::steady_clock::now() + 10s;
    while (!AcceptsClients(display_) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    // The loop also ends when time runs out, so one last try decides. On failure pid_ stays set
    // and the destructor still ends the server.
    if (!AcceptsClients(display_)) return *error = "Xvfb takes no clients on " + display_, false;
    return true;
}

}  // namespace rv::test
