// A stand-in for xdg-open: a script that records how it was started (its own
// name, its working folder, its arguments) and then waits to be released, so
// a test sees both what it was given and that the caller did not wait for it.
// Put its folder first on PATH for the code under test.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace rv::test {

class StandInOpener {
public:
    // Writes <folder>/bin/xdg-open; its records go to <folder>/records.
    explicit StandInOpener(const std::string& folder) : records_(folder + "/records"), bin_(folder + "/bin") {
        std::filesystem::create_directories(records_);
        std::filesystem::create_directories(bin_);
        WriteTo(bin_ + "/xdg-open");
    }
    // Releases every opener and waits for them before the folder goes away.
    ~StandInOpener() {
        std::ofstream(records_ + "/release") << "";
        WaitFor(".done", Count(".args"));
    }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // Writes the same script under another name (a program of the game).
    void WriteTo(const std::string& path) const {
        std::ofstream(path) << "#!/bin/sh\n"
                               "exec </dev/null >/dev/null 2>&1\n"
                               "out=\"" + records_ + "/$$\"\n"
                               "printf '%s\\n' \"$0\" \"$(pwd -P)\" \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out.args\"\n"
                               "i=0\n"
                               "while [ ! -e \"" + records_ + "/release\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
                               "touch \"$out.done\"\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    const std::string& BinFolder() const { return bin_; }
    const std::string& RecordsFolder() const { return records_; }

    int Count(const std::string& extension) const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(records_)) n += e.path().extension() == extension;
        return n;
    }
    // Waits, with a generous deadline, until `count` records of a kind exist.
    bool WaitFor(const std::string& extension, int count) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Count(extension) < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Every start: "<name>\n<working folder>\n<argument>\n...", sorted.
    std::vector<std::string> Records() const {
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(records_)) {
            if (e.path().extension() != ".args") continue;
            std::ifstream in(e.path());
            all.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::sort(all.begin(), all.end());
        return all;
    }

private:
    std::string records_, bin_;
};

}  // namespace rv::test
