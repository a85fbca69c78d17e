/*
 * Collects the class and method tables of a folder's libraries, in a numbered list.
 * ReadPluginFolder hands each candidate to ReadLibrary, whose RunChild forks a process that loads
 * the library and sends its tables back through a pipe as lines of text. The parent turns those
 * lines into TableEntry records, and turns a signal, a timeout or a missing final "OK" into an
 * error. The lookups then search the finished list from front to back. The code that writes the
 * lines and the code that parses them must change together, because the parser relies on fixed
 * columns.
 */
#include "tools/brontal/plugin_tables.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "contract/exports.h"
#include "contract/tables.h"
#include "platform/files.h"
#include "platform/library.h"
#include "platform/plugin_files.h"
#include "platform/text.h"

namespace rv::brontal {

namespace {

// The end record must be among the first 65536 records, so a table can name at most 65535 entries.
constexpr int kMaxRecords = 65536;
constexpr std::size_t kMaxNameBytes = 255;
// One allowance for loading the library and reading both tables together.
constexpr int kTimeoutMilliseconds = 10000;

// write may take only part of a long text, so the loop goes on from the first unsent byte. On
// failure it gives up without a word; the parent then misses the "OK" line and reports the tables
// as unread.
void WriteAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

// Runs in the child: loads the library and writes what its tables hold, one
// line each: "L" (not loadable), "A n" (no export n), "N n" (export n returns
// null), "R n id name", "B n index" (a damaged name), "U n" (no end record),
// and "OK" at the end.
[[noreturn]] void ReadInChild(const std::string& path, int fd) {
    // A bad address in a table ends this process by its signal, which the
    // parent reports, even where a sanitizer would catch it.
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(s, SIG_DFL);
    // Loading already runs the library's own start-up code, so even this step has to happen in the
    // child.
    void* library = platform::LoadLibrary(path.c_str());
    if (!library) {
        WriteAll(fd, "L\nOK\n");
        // _exit rather than exit: the exit handlers and stdio buffers that fork copied from the
        // compiler must not run or be flushed here.
        _exit(0);
    }
    // The lines are gathered here and sent in one go at the end, so a crash halfway through sends
    // none of them.
    std::string out;
    for (int number : {2, 3}) {
        auto table = reinterpret_cast<TableExport>(platform::FindExport(library, number));
        if (!table) {
            out += "A " + std::to_string(number) + "\n";
            continue;
        }
        const NameIdRecord* records = table();
        if (!records) {
            out += "N " + std::to_string(number) + "\n";
            continue;
        }
        int i = 0;
        for (; i < kMaxRecords && records[i].name; ++i) {
            const char* name = records[i].name;
            std::size_t length = 0;
            bool good = true;
            // Stops at a length of 256, so a name without a zero is not followed on through
            // memory; 255 bytes pass and 256 are refused below. Printable ASCII also rules out
            // line breaks, which would split the record's line for the parent.
            while (name[length] && length <= kMaxNameBytes) {
                unsigned char c = static_cast<unsigned char>(name[length]);
                good = good && c >= 0x20 && c < 0x7F;
                ++length;
            }
            if (!good || length == 0 || length > kMaxNameBytes) {
                out += "B " + std::to_string(number) + " " + std::to_string(i) + "\n";
                // The records before the damaged one keep their lines. i is still below
                // kMaxRecords here, so no "U" line follows.
                break;
            }
            out += "R " + std::to_string(number) + " " + std::to_string(records[i].id) + " " +
                   std::string(name, length) + "\n";
        }
        if (i == kMaxRecords) out += "U " + std::to_string(number) + "\n";
    }
    out += "OK\n";
    WriteAll(fd, out);
    _exit(0);
}

// Crashed means ended by a signal. A library that calls exit counts as Finished and is noticed by
// its missing "OK".
enum class ChildEnd { Finished, Crashed, TimedOut, NotStarted };

// Sets `signal` only for Crashed and `exitCode` only for Finished.
ChildEnd RunChild(const std::string& path, std::string* output, int* signal, int* exitCode) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return ChildEnd::NotStarted;
    // Empties the stdio buffers before the fork, so the child holds no copy of pending text that
    // could be printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return ChildEnd::NotStarted;
    }
    if (pid == 0) {
        close(pipeFds[0]);
        ReadInChild(path, pipeFds[1]);
    }
    // The parent must drop its own copy of the write end, or read would not see the end of the
    // data once the child is gone.
    close(pipeFds[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMilliseconds);
    bool timedOut = false;
    for (;;) {
        // Each poll gets what is left of the single deadline, so a child that sends a little at a
        // time cannot extend it.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // A timeout or an interrupted poll returns to the deadline test above, which decides
        // whether to give up.
        if (poll(&p, 1, int(left.count())) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output->append(buffer, std::size_t(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // Collects the child only after the pipe is drained: a child with more text than the pipe
    // holds blocks in write, and waiting for it first would stall both.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the signal, because a child killed at the deadline also ends by one and would
    // be reported as crashed.
    if (timedOut) return ChildEnd::TimedOut;
    if (WIFSIGNALED(status)) {
        *signal = WTERMSIG(status);
        return ChildEnd::Crashed;
    }
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ChildEnd::Finished;
}

const char* TableName(int number) { return number == 2 ? "class table (export 2)" : "method table (export 3)"; }

// Reads one library; false when it is not loadable (it takes no position).
// Problems with its tables are reported as errors.
bool ReadLibrary(const std::string& path, const std::string& shown, PluginTables* plugin, Diagnostics& d) {
    std::string output;
    int signal = 0, exitCode = 0;
    switch (RunChild(path, &output, &signal, &exitCode)) {
        case ChildEnd::NotStarted:
            d.Error({}, shown + ": cannot start a process to read its tables");
            // True with empty tables: the library still takes its position, so its failure does
            // not shift the numbers of those after it.
            return true;
        case ChildEnd::TimedOut:
            d.Error({}, shown + ": the library did not hand out its tables within " +
                            std::to_string(kTimeoutMilliseconds / 1000) + " seconds");
            return true;
        case ChildEnd::Crashed:
            d.Error({}, shown + ": the library crashed (signal " + std::to_string(signal) + " " +
                            strsignal(signal) + ") while its tables were read; they are damaged");
            return true;
        case ChildEnd::Finished: break;
    }
    std::istringstream lines(output);
    std::string line;
    bool complete = false;
    while (std::getline(lines, line)) {
        if (line == "OK") {
            complete = true;
            break;
        }
        if (line == "L") {
            d.Warning({}, shown + " is not a loadable library; the player skips it too, so it takes no position");
            return false;
        }
        char kind = line[0];
        // The export number is a single digit in column 2, so further fields start at column 4.
        int number = std::atoi(line.c_str() + 2);
        if (kind == 'A') {
            d.Error({}, shown + " has no " + TableName(number) + "; every plug-in publishes both tables");
        } else if (kind == 'N') {
            d.Error({}, shown + ": its " + std::string(TableName(number)) + " is missing (the export returns null)");
        } else if (kind == 'U') {
            d.Error({}, shown + ": its " + std::string(TableName(number)) + " has no end record within " +
                            std::to_string(kMaxRecords) + " records");
        } else if (kind == 'B') {
            std::size_t index = std::size_t(std::atol(line.c_str() + 4));
            d.Error({}, shown + ": record " + std::to_string(index) + " of its " + TableName(number) +
                            " has a damaged name (empty, too long, or not ASCII text)");
        } else if (kind == 'R') {
            // In "R 2 17 Foo Bar" the id starts at 4, the next space is at 6, and the rest, "Foo
            // Bar", is the name; names may therefore contain spaces.
            std::size_t idStart = 4, idEnd = line.find(' ', idStart);
            if (idEnd == std::string::npos) continue;
            TableEntry entry{line.substr(idEnd + 1), int32_t(std::atol(line.c_str() + idStart))};
            (number == 2 ? plugin->classes : plugin->methods).push_back(std::move(entry));
        }
    }
    if (!complete)
        d.Error({}, shown + ": its tables could not be read (the reading process ended with code " +
                        std::to_string(exitCode) + ")");
    return true;
}

}  // namespace

// The pointers lead into `plugins` and hold only while that vector is unchanged. A library that
// lists the name twice is returned once.
std::vector<const PluginTables*> PluginFolder::FindClass(const std::string& name) const {
    std::vector<const PluginTables*> found;
    for (const PluginTables& p : plugins)
        for (const TableEntry& c : p.classes)
            if (c.name == name) {
                found.push_back(&p);
                break;
            }
    return found;
}

// If several classes share the id, the first in table order is returned.
const TableEntry* PluginFolder::ClassById(const PluginTables& plugin, int32_t id) {
    for (const TableEntry& c : plugin.classes)
        if (c.id == id) return &c;
    return nullptr;
}

const PluginTables* PluginFolder::AtPosition(int32_t position) const {
    for (const PluginTables& p : plugins)
        if (p.position == position) return &p;
    return nullptr;
}

bool ReadPluginFolder(const std::string& folder, PluginFolder* out, Diagnostics& d) {
    out->path = folder;
    out->plugins.clear();
    // The diagnostics may already hold errors from earlier steps; only those added from here on
    // decide the result.
    std::size_t errorsBefore = d.ErrorCount();
    std::vector<platform::PluginFile> candidates;
    bool anyMatch = false;
    if (!platform::ListPluginFiles(folder, &candidates, &anyMatch)) {
        d.Error({}, "the plug-in folder '" + folder + "' cannot be read");
        return false;
    }
    if (candidates.empty()) d.Error({}, "the plug-in folder '" + folder + "' holds no .rvl library");
    int32_t position = 0;
    for (const platform::PluginFile& c : candidates) {
        PluginTables plugin;
        plugin.file = c.file;
        std::string shown = folder + "/" + c.file;
        // A library that does not load uses up no number: if the second of three is skipped, the
        // third gets position 2.
        if (!ReadLibrary(folder + "/" + c.file, shown, &plugin, d)) continue;
        plugin.position = ++position;
        out->plugins.push_back(std::move(plugin));
    }
    return d.ErrorCount() == errorsBefore;
}

}  // namespace rv::brontal
