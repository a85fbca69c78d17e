// Hubrel.rvl: export 1 hands out the one PluginLoader. Loading the library
// makes the program's folder the working folder; unloading it unloads every
// plug-in (the loader's destructor runs with the library's static objects).
#include "contract/exports.h"
#include "platform/folders.h"
#include "plugin_manager/plugin_loader.h"

namespace {

rv::manager::Loader loader;

__attribute__((constructor)) void EnterFolderOnLoad() { rv::platform::EnterProgramFolder(); }

}  // namespace

RVL_EXPORT(rv::PluginLoader*, 1)() { return &loader; }
