// The plug-in libraries of a folder, in the order the plug-in manager loads
// them and the compiler numbers them: a plug-in's place in this order,
// counted from 1 among the libraries that load, is the position compiled
// scripts name.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"

namespace rv::platform {

struct PluginFile {
    std::string file;   // file name on disk (UTF-8), relative to the folder
    std::string name;   // the same name as CP932, cut to 255 bytes: what the order compares
};

// The entries of `folder` whose names end in ".rvl" (any case) and that are
// no folders, in descending byte order of their CP932 names; equal names keep
// the listing's order. False when the folder cannot be read. *anyMatch tells
// whether any entry's name ends in ".rvl", folders included.
RV_PLATFORM_API bool ListPluginFiles(const std::string& folder, std::vector<PluginFile>* files, bool* anyMatch);

}  // namespace rv::platform
