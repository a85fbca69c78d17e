/*
 * Sets up the game folder a demo test runs in and reads text back for comparison; copying and
 * clean-up share one test for state files, by extension alone.
 */
#include "tests/demo/demo_game.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace rv::test {

namespace {

// The demo's saves and settings: save1.dat ... and system.dat in its folder.
bool IsStateFile(const fs::path& path) { return path.extension() == ".dat"; }

}  // namespace

void CopyDemo(const GameFolder& game) {
    const fs::path from = RV_DEMO_GAME;
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path to = fs::path(game.Path()) / fs::relative(entry.path(), from);
        // Only .dat files directly in the demo's folder are left out; one in a subfolder is still
        // copied.
        const bool save = IsStateFile(entry.path()) && entry.path().parent_path() == from;
        if (entry.is_directory()) fs::create_directories(to);
        else if (!save) fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
    }
}

void ForgetSaves(const GameFolder& game) {
    // Not recursive, so output folders of an earlier replay stay.
    for (const auto& entry : fs::directory_iterator(game.Path()))
        if (entry.is_regular_file() && IsStateFile(entry.path())) fs::remove(entry.path());
}

std::map<std::string, std::string> ReadVariables(const std::string& dump) {
    std::map<std::string, std::string> variables;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find(" = ");
        // Splits at the first separator: "a = b = c" gives a the value "b = c". A repeated name
        // keeps its last value.
        if (equals != std::string::npos) variables[line.substr(0, equals)] = line.substr(equals + 3);
    }
    return variables;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    // A file that did not open inserts nothing, leaving the result empty.
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace rv::test
