// Game folders for whole-process benchmarks: the engine's libraries and the
// plug-ins named linked from the build's program folder, and a copy of the
// headless runner (a game folder is the folder of the running program).
#pragma once

#include <filesystem>
#include <initializer_list>

namespace rv::bench {

inline void LayOutGameFolder(const std::filesystem::path& folder, const std::filesystem::path& bin,
                             std::initializer_list<const char*> plugins) {
    namespace fs = std::filesystem;
    fs::create_directories(folder / "PlugIn");
    for (const char* file : {"Tavoro.rvl", "Hubrel.rvl", "libplatform.so"}) {
        fs::remove(folder / file);
        fs::create_symlink(bin / file, folder / file);
    }
    fs::copy_file(bin / "RunHeadless", folder / "RunHeadless", fs::copy_options::overwrite_existing);
    for (const char* file : plugins) {
        fs::remove(folder / "PlugIn" / file);
        fs::create_symlink(bin / "PlugIn" / file, folder / "PlugIn" / file);
    }
}

}  // namespace rv::bench
