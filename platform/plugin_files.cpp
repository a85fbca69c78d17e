/*
 * Lists a folder's plug-in files in a fixed load order. Entries are filtered by name, converted to
 * CP932 and then sorted, so the order doesn't depend on how the folder was listed.
 */
#include "platform/plugin_files.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/text.h"

namespace rv::platform {

bool ListPluginFiles(const std::string& folder, std::vector<PluginFile>* files, bool* anyMatch) {
    files->clear();
    *anyMatch = false;
    std::vector<FolderEntry> listing;
    if (!ListFolder(folder, &listing)) return false;
    for (const FolderEntry& e : listing) {
        if (!EndsWithIgnoringCase(e.name, ".rvl")) continue;
        *anyMatch = true;
        if (e.isFolder) continue;
        std::string name = Utf8ToCp932(e.name);
        if (name.size() > 255) name.resize(255);
        files->push_back({e.name, std::move(name)});
    }
    // strcmp compares bytes as unsigned, so names starting with 0x81 or above come before ASCII
    // ones.
    std::stable_sort(files->begin(), files->end(), [](const PluginFile& a, const PluginFile& b) {
        return std::strcmp(a.name.c_str(), b.name.c_str()) > 0;
    });
    return true;
}

}  // namespace rv::platform
