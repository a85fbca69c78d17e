#include "plugin_manager/plugin_loader.h"

#include <cstring>

#include "platform/files.h"
#include "platform/library.h"
#include "platform/text.h"

namespace rv::manager {

Loader::~Loader() { UnloadAll(); }

bool Loader::LoadAll() {
    std::string folder;
    std::vector<platform::FolderEntry> listing;
    if (!platform::ResolveProgramPath("PlugIn", &folder) || !platform::ListFolder(folder, &listing)) return false;
    bool matched = false;
    for (const platform::FolderEntry& e : listing) {
        if (!platform::EndsWithIgnoringCase(e.name, ".rvl")) continue;
        matched = true;
        if (e.isFolder) continue;
        ModuleHandle module = platform::LoadLibrary((folder + "/" + e.name).c_str());
        if (!module) continue;  // not a loadable library: it takes no position
        std::string name = platform::Utf8ToCp932(e.name);
        if (name.size() > 255) name.resize(255);
        // Behind every name that compares greater or equal, so equal names
        // keep their listing order.
        std::size_t at = 0;
        while (at < names_.size() && std::strcmp(names_[at].c_str(), name.c_str()) >= 0) ++at;
        modules_.insert(modules_.begin() + long(at), module);
        names_.insert(names_.begin() + long(at), std::move(name));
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
