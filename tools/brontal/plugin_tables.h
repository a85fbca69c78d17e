// The class and method tables of a plug-in folder, read the way the player
// will see the folder: every library whose name ends in ".rvl" (any case),
// in the manager's order (file names in descending byte order), numbered
// from 1 among the libraries that load.
//
// Each library is loaded and its tables read in a child process, so a library
// that crashes, hangs or hands out damaged tables is reported instead of
// taking the compiler down with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/brontal/diagnostics.h"

namespace rv::brontal {

struct TableEntry {
    std::string name;
    int32_t id;
};

struct PluginTables {
    std::string file;  // file name, UTF-8
    int32_t position;  // 1-based place in the manager's list
    std::vector<TableEntry> classes;
    std::vector<TableEntry> methods;
};

struct PluginFolder {
    std::string path;  // as given, for messages
    std::vector<PluginTables> plugins;

    // The plug-ins that publish class `name`, in position order.
    std::vector<const PluginTables*> FindClass(const std::string& name) const;
    // The class of `plugin` with id `id`, or null.
    static const TableEntry* ClassById(const PluginTables& plugin, int32_t id);
    const PluginTables* AtPosition(int32_t position) const;
};

// Reads every plug-in of `folder`. Damaged or absent tables, libraries that
// crash or hang, and an unreadable folder are errors; a file that is not a
// loadable library is skipped with a warning, as the player skips it.
// False when there was an error.
bool ReadPluginFolder(const std::string& folder, PluginFolder* out, Diagnostics& diagnostics);

}  // namespace rv::brontal
