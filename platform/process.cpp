#include "platform/process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace rv::platform {

namespace {

// `detached`: the program gets /dev/null for its standard streams, so a
// program that runs on never holds the player's output open.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, bool searchPath,
            bool detached = false) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (detached) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Keeps this library loaded for the rest of the process, so a reaper thread
// never runs code that the unloading of the player took away.
void PinThisLibrary() {
    static const bool pinned = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<void*>(&OpenWithProgram), &info) && info.dli_fname &&
               dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    (void)pinned;
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A program ended by a signal was started all the same: 128 + the signal,
    // as shells report it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

int RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    pid_t pid = Spawn(program, arguments, false);
    return pid < 0 ? -1 : Wait(pid);
}

bool OpenWithProgram(const std::string& file, const std::string& parameters) {
    if (file.empty()) return false;
    pid_t pid;
    if (!parameters.empty() && IsExecutableFile(file)) {
        std::vector<std::string> args;
        std::size_t i = 0;
        while (i < parameters.size()) {
            while (i < parameters.size() && parameters[i] == ' ') ++i;
            std::size_t end = parameters.find(' ', i);
            if (end == std::string::npos) end = parameters.size();
            if (end > i) args.push_back(parameters.substr(i, end - i));
            i = end;
        }
        std::string path = file.find('/') == std::string::npos ? "./" + file : file;
        pid = Spawn(path, args, false, true);
    } else {
        pid = Spawn("xdg-open", {file}, true, true);
    }
    if (pid < 0) return false;
    PinThisLibrary();
    // Reap the child in the background so the frame loop never waits for it.
    std::thread([pid] { Wait(pid); }).detach();
    return true;
}

}  // namespace rv::platform
