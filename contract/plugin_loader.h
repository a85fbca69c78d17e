// The plug-in manager's one loader object (export 1 of Hubrel.rvl), owned by
// the manager library. Modules are platform library handles, ordered by file
// name in descending byte order; positions count from 0 here.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

namespace rv {

using ModuleHandle = void*;

class PluginLoader {
public:
    // Unloads every plug-in; the player never calls it.
    virtual ~PluginLoader() {}
    // Loads every PlugIn\*.RVL library; false when the listing cannot start.
    virtual bool LoadAll() = 0;
    // Iterator to the first module handle.
    virtual void ModulesBegin(ModuleHandle const** out) = 0;
    // Iterator just past the last module handle.
    virtual void ModulesEnd(ModuleHandle const** out) = 0;
    // First module whose file name equals `file` ignoring ASCII case, or null.
    virtual ModuleHandle FindModule(const char* file) = 0;
    // Module at `position` (from 0), or null outside the list.
    virtual ModuleHandle GetModule(int32_t position) = 0;
};

}  // namespace rv
