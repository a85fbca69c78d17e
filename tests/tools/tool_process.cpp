/*
 * Runs a built program as a child process in a given folder and collects its output, errors and
 * exit status. The child gets two pipes and an empty input; the parent reads both pipes together
 * until each ends or 120 seconds pass, when the child is killed. It then reaps the child and
 * reports an exit code or a signal.
 */
#include "tests/tools/tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/game_folder.h"

namespace rv::test {

ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
    int out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the program; the copies dup2 makes on 1
    // and 2 stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::string path = BinDir() + "/" + program;
    std::vector<std::string> args = {path};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // The pointers lead into args, which must not change until exec.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        if (chdir(folder.c_str()) != 0) _exit(126);
        // No display: a tool must never wait for a click in a test.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        execv(path.c_str(), argv.data());
        // _exit skips the buffers and exit handlers copied from the test process.
        _exit(127);
    }
    // While the parent held a write end, the read end would never report the end of the output.
    close(out[1]);
    close(err[1]);
    ToolResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    bool killed = false;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        if (poll(fds, 2, int(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                // poll skips negative descriptors, so a finished pipe is no longer watched.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buf, std::size_t(n));
            }
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!killed && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (killed && !result.signal) result.signal = SIGKILL;
    return result;
}

}  // namespace rv::test
