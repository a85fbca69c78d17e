// The manager's PluginLoader: plug-in libraries of the PlugIn folder, kept in
// descending byte order of their file names. A plug-in's place in this order,
// counted from 1, is the position compiled scripts use to create objects.
#pragma once

#include <string>
#include <vector>

#include "contract/plugin_loader.h"

namespace rv::manager {

class Loader final : public PluginLoader {
public:
    ~Loader() override;
    bool LoadAll() override;
    void ModulesBegin(ModuleHandle const** out) override;
    void ModulesEnd(ModuleHandle const** out) override;
    ModuleHandle FindModule(const char* file) override;
    ModuleHandle GetModule(int32_t position) override;

    // Unloads every module in list order and empties both lists.
    void UnloadAll();

private:
    std::vector<ModuleHandle> modules_;
    std::vector<std::string> names_;  // file names as CP932, parallel to modules_
};

}  // namespace rv::manager
