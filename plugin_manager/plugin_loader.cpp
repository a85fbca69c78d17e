/*
 * Loads the plug-in libraries of one folder and hands out their handles by range, file name or
 * index. LoadAll fills two parallel lists that the lookups read and UnloadAll empties, also on
 * destruction. Pointers from ModulesBegin and ModulesEnd hold only until the module list next
 * changes.
 */
#include "plugin_manager/plugin_loader.h"

#include "platform/files.h"
#include "platform/library.h"
#include "platform/plugin_files.h"
#include "platform/text.h"

namespace rv::manager {

Loader::~Loader() { UnloadAll(); }

// True means that a file matched, even if no library loaded; a repeated call appends to the lists.
bool Loader::LoadAll() {
    std::string folder;
    std::vector<platform::PluginFile> files;
    bool matched = false;
    if (!platform::ResolveProgramPath("PlugIn", &folder) || !platform::ListPluginFiles(folder, &files, &matched))
        return false;
    for (platform::PluginFile& f : files) {
        ModuleHandle module = platform::LoadLibrary((folder + "/" + f.file).c_str());
        if (!module) continue;  // not a loadable library: it takes no position
        modules_.push_back(module);
        names_.push_back(std::move(f.name));
    }
    // A listing with no matching entry fails at its start.
    return matched;
}

void Loader::ModulesBegin(ModuleHandle const** out) { *out = modules_.data(); }

void Loader::ModulesEnd(ModuleHandle const** out) { *out = modules_.data() + modules_.size(); }

ModuleHandle Loader::FindModule(const char* file) {
    if (!file) return nullptr;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (platform::EqualsIgnoringCase(names_[i], file)) return modules_[i];
    return nullptr;
}

// Counts from 0: with three modules, 0 to 2 give a handle and 3 gives null.
ModuleHandle Loader::GetModule(int32_t position) {
    if (position < 0 || std::size_t(position) >= modules_.size()) return nullptr;
    return modules_[std::size_t(position)];
}

void Loader::UnloadAll() {
    for (ModuleHandle module : modules_) platform::FreeLibrary(module);
    modules_.clear();
    names_.clear();
}

}  // namespace rv::manager
