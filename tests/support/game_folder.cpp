/*
 * Builds a temporary game folder, runs a program in it as a child process and collects what the
 * run left behind. Tests first fill the folder with links to the built libraries, a copy of the
 * program and their own files, then call Run, which may be repeated on the same folder. Run sets
 * up the environment, reads the child's two output streams until they close or time runs out, and
 * checks the sanitizer reports and the exit code itself. The folder goes away with the object.
 */
#include "tests/support/game_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace rv::test {

namespace fs = std::filesystem;

std::string BinDir() { return RV_BIN_DIR; }

// Returns the full line around a marker, or "" when there is none. The markers are tried in list
// order, so the line returned need not be the earliest report in the text.
std::string SanitizerReport(const std::string& errors) {
    for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                               "ERROR: ThreadSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer"}) {
        std::size_t at = errors.find(marker);
        if (at == std::string::npos) continue;
        std::size_t start = errors.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        return errors.substr(start, errors.find('\n', at) - start);
    }
    return "";
}

GameFolder::GameFolder() {
    std::string base = fs::temp_directory_path().string() + "/rv-game-XXXXXX";
    if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    path_ = base;
}

GameFolder::~GameFolder() {
    // The variable only has to exist, whatever its value, for the folder to be kept.
    if (!std::getenv("RV_KEEP_TEST_FOLDERS")) {
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
}

void GameFolder::Link(const std::string& target, const std::string& relative) {
    fs::path at = PathOf(relative);
    fs::create_directories(at.parent_path());
    // create_symlink fails on an existing path, so an earlier link is removed first; remove takes
    // away the link itself, not its target.
    fs::remove(at);
    fs::create_symlink(target, at);
}

void GameFolder::AddEngine() {
    for (const char* lib : {"Tavoro.rvl", "Hubrel.rvl", "libplatform.so"}) Link(BinDir() + "/" + lib, lib);
    // Copied rather than linked, so that the program's real path lies in this folder and not in
    // the build folder.
    CopyProgram("RunHeadless");
}

void GameFolder::AddPlugin(const std::string& file, const std::string& as) {
    Link(BinDir() + "/PlugIn/" + file, "PlugIn/" + (as.empty() ? file : as));
}

void GameFolder::CopyProgram(const std::string& name) {
    fs::copy_file(BinDir() + "/" + name, PathOf(name), fs::copy_options::overwrite_existing);
}

void GameFolder::Write(const std::string& relative, const std::string& bytes) {
    fs::path at = PathOf(relative);
    fs::create_directories(at.parent_path());
    std::ofstream(at, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void GameFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    Write(relative, std::string(bytes.begin(), bytes.end()));
}

bool GameFolder::Exists(const std::string& relative) const { return fs::exists(PathOf(relative)); }

// A file that can't be opened reads as "", the same as an empty one; Exists tells them apart.
std::string GameFolder::Read(const std::string& relative) const {
    std::ifstream in(PathOf(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void GameFolder::MakeFolder(const std::string& relative) { fs::create_directories(PathOf(relative)); }

namespace {

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(s);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A backslash followed by n becomes a newline, and before another character it is dropped: two
// backslashes and an n give one backslash and an n. A lone backslash at the end stays.
std::string Unescape(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            out += line[i] == 'n' ? '\n' : line[i];
        } else {
            out += line[i];
        }
    }
    return out;
}

}  // namespace

// Lines of standard output are unescaped into sent, while the lines of the message log go into
// messages as written, escapes included.
RunResult GameFolder::Run(const RunOptions& options) const {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::size_t eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    env["SDL_VIDEODRIVER"] = "dummy";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["RV_VIRTUAL_CLOCK"] = "1";
    std::string messageLog = PathOf(".messages.log");
    // Removes the log of an earlier run in this folder, so that messages holds only this run's.
    fs::remove(messageLog);
    env["RV_MESSAGE_LOG"] = messageLog;
    // Applied last, so a test can override the defaults above. An empty value removes the
    // variable: {"RV_VIRTUAL_CLOCK", ""} runs without it rather than with it set to nothing.
    for (const auto& [k, v] : options.environment) {
        if (v.empty()) env.erase(k);
        else env[k] = v;
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers lead into envStrings, which must not change or go away before execve.
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    // The pipe ends close by themselves at exec; the copies dup2 makes at 1 and 2 don't inherit
    // the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::string inputPath = PathOf(".input");
    // Input comes from a file, so the child can read it at its own pace and meet its end without
    // the parent feeding a pipe.
    std::ofstream(inputPath, std::ios::binary) << options.input;
    std::string program = PathOf(options.program);
    std::vector<std::string> arguments = options.arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        int input = open(inputPath.c_str(), O_RDONLY);
        dup2(input, 0);
        if (options.fileSizeLimit >= 0) {
            // An ignored signal stays ignored across exec, so a write past the limit fails with an
            // error the program can handle instead of killing it.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Out of the bounding set, root's overrides are gone after exec too.
        if (options.filePermissionsApply && geteuid() == 0) {
            if (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)
                _exit(125);
        }
        // Started from elsewhere on purpose (unless a tool asks for its folder): the
        // program must find its folder itself.
        const std::string start = !options.startIn.empty() ? PathOf(options.startIn) : options.inFolder ? path_ : "/";
        // The child leaves by _exit, which skips the test process's exit handlers; 125, 126 and
        // 127 tell a failed capability drop, chdir and execve apart.
        if (chdir(start.c_str()) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent's write ends must be closed, or the reads below would never see the end of the
    // streams.
    close(out[1]);
    close(err[1]);

    RunResult result;
    std::string stdoutText, stderrText;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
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
        // On a timeout or an interrupting signal the loop goes round again, and the deadline check
        // at its top decides.
        if (poll(fds, 2, int(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed stream may report POLLHUP without POLLIN; the read then returns 0 and ends
            // it. poll skips entries whose descriptor is negative.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? stdoutText : stderrText).append(buf, std::size_t(n));
            }
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A run ended by a signal or killed at the time limit gives -1, which no normal exit can
    // produce.
    result.exitCode = (!killed && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    for (const std::string& line : SplitLines(stdoutText)) result.sent.push_back(Unescape(line));
    std::ifstream log(messageLog);
    std::stringstream logText;
    logText << log.rdbuf();
    result.messages = SplitLines(logText.str());
    result.errors = stderrText;
    result.output = stdoutText;
    // Checked whatever exit code the test expects, so even a run with kAnyExit fails on a report.
    // EXPECT rather than ASSERT lets the result still reach the caller.
    std::string report = SanitizerReport(stderrText);
    EXPECT_EQ(report, "") << "the run of " << options.program << " reported:\n" << stderrText;
    if (options.expectedExit != RunOptions::kAnyExit) {
        EXPECT_EQ(result.exitCode, options.expectedExit)
            << options.program << " ended unexpectedly" << (killed ? " (killed at the time limit)" : "") << ":\n"
            << stderrText;
    }
    return result;
}

}  // namespace rv::test
