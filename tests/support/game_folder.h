// Temporary game folders and headless whole runs. A folder gets symbolic links
// to the built libraries and plug-ins plus a copy of the headless runner (the
// player's game folder is the folder of the running program, so the runner
// must really live there); a run starts that runner as a child process with the
// virtual clock and no display, and returns what the script sent.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rv::test {

struct RunResult {
    int exitCode = -1;                // of the runner; -1 when it was killed
    std::vector<std::string> sent;    // texts the script sent, in order (CP932 bytes)
    std::vector<std::string> messages;  // message lines "[caption] text" (UTF-8)
    std::string errors;               // the runner's stderr
    std::string output;               // its stdout as it is (tools)
};

struct RunOptions {
    std::map<std::string, std::string> environment;  // added to the defaults
    int timeoutSeconds = 60;
    long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes for the run, -1 for none
    // The run gets no right to read or write files past their permissions,
    // even as root (CI runs as root), so a folder or file without write
    // permission refuses it as it refuses a user.
    bool filePermissionsApply = false;
    std::string program = "RunHeadless";  // the program of the folder to start
    std::string input;                    // standard input of the run
    std::vector<std::string> arguments;   // after the program's name
    // Start in the game folder (tools work on their working folder); by
    // default the run starts elsewhere, so the program must find its folder.
    bool inFolder = false;
    // Start in this folder instead (relative to the game folder).
    std::string startIn;
    // The exit code the test expects; any other exit, and any sanitizer
    // report on the run's stderr, fails the calling test. kAnyExit leaves the
    // exit to the test (a sanitizer report still fails it).
    int expectedExit = 0;
    static constexpr int kAnyExit = -1000;
};

class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& relative) const { return path_ + "/" + relative; }

    // The player, the manager, libplatform and the headless runner.
    void AddEngine();
    // Links build/bin/PlugIn/<file> as PlugIn/<as> (same name when empty).
    void AddPlugin(const std::string& file, const std::string& as = "");
    // Copies a program of build/bin (Run, RunDev, RunHeadless) into the folder.
    void CopyProgram(const std::string& name);
    // Links any file of the build (an absolute path) into the folder.
    void Link(const std::string& target, const std::string& relative);

    void Write(const std::string& relative, const std::string& bytes);
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes);
    bool Exists(const std::string& relative) const;
    std::string Read(const std::string& relative) const;
    void MakeFolder(const std::string& relative);

    // Runs the folder's program (see RunOptions for how the run's end is
    // checked).
    RunResult Run(const RunOptions& options = {}) const;

private:
    std::string path_;
};

// Folder of the built program (build/bin).
std::string BinDir();

// The first line of a sanitizer report in a program's stderr, or empty.
std::string SanitizerReport(const std::string& errors);

}  // namespace rv::test
