/*
 * Maps target names to their functions and runs each input inside a folder of its own. RunTarget
 * prepares the private folder on first use, enters the target's subfolder, calls the target and
 * returns through a descriptor opened at the start. Targets use relative file names, and the
 * working folder belongs to the whole process, so inputs must run one after another.
 */
#include "fuzz/targets.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Where a sanitizer runs, its report goes to the fuzzer's log even while the
// fuzzer keeps the engine's own messages (stderr) closed.
extern "C" void __sanitizer_report_error_summary(const char* text) __attribute__((weak));

namespace rv::fuzz {

namespace {

const Target kTargets[] = {
    {"script", RunScript}, {"pack", RunPack},     {"csv", RunCsv},
    {"state", RunState},   {"source", RunSource}, {"sound", RunSound},
    {"layout", RunLayout}, {"settings", RunSettings}, {"picture", RunPicture},
};

std::string scratch;
int home = -1;  // the working folder the process started in

void RemoveScratch() {
    // The error code keeps a failed removal from throwing while the process exits.
    std::error_code ec;
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
}

}  // namespace

const Target* Targets(std::size_t* count) {
    *count = sizeof kTargets / sizeof kTargets[0];
    return kTargets;
}

const Target* FindTarget(std::string_view name) {
    for (const Target& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}

void PrepareTargets() {
    // A non-empty scratch marks the work as done, which lets RunTarget call this for every input.
    if (!scratch.empty()) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("RV_MESSAGE_LOG");
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/rv-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X characters in the string's own buffer, so the
    // folder is copied to scratch only afterwards.
    Require(mkdtemp(folder.data()) != nullptr, "cannot make a working folder");
    scratch = folder;
    // This must be opened before the first chdir, or it would refer to a target's folder.
    home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(home >= 0, "cannot keep the working folder");
    // std::abort skips exit handlers, so a failed Require leaves the folder and the input in it on
    // disk.
    std::atexit(RemoveScratch);
}

std::string TargetFolder(const Target& target) { return scratch + "/" + target.name; }

void RunTarget(const Target& target, const uint8_t* data, std::size_t size) {
    PrepareTargets();
    std::string folder = TargetFolder(target);
    std::error_code ec;
    // A folder left by an earlier input is no error, and a real failure shows at the chdir below.
    std::filesystem::create_directory(folder, ec);
    Require(chdir(folder.c_str()) == 0, "cannot enter the target's folder");
    target.run(data, size);
    // Back where the process started, where the fuzzer keeps its files.
    Require(fchdir(home) == 0, "cannot go back to the working folder");
}

void WriteInput(const char* name, const uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(name, "wb");
    Require(f != nullptr, "cannot write the input file");
    // An empty input still creates, or truncates to, an empty file, without touching the data
    // pointer.
    if (size) Require(std::fwrite(data, 1, size, f) == size, "cannot write the input file");
    std::fclose(f);
}

void Require(bool holds, const char* what) {
    if (holds) return;
    std::string line = std::string("fuzz target: ") + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    // The symbol is weak, so its address is null when no sanitizer is linked in.
    if (__sanitizer_report_error_summary) __sanitizer_report_error_summary(line.c_str());
    std::abort();
}

}  // namespace rv::fuzz
