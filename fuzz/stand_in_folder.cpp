#include "fuzz/stand_in_folder.h"

#include "fuzz/stand_in_plugin.h"

namespace rv::fuzz {

const brontal::PluginFolder& StandInPluginFolder() {
    static const brontal::PluginFolder folder = [] {
        brontal::PluginTables tables{"StandIn.rvl", 1, {}, {}};
        for (const ClassRecord* c = StandInClasses(); c->name; ++c) tables.classes.push_back({c->name, c->id});
        for (const MethodRecord* m = StandInMethods(); m->name; ++m) tables.methods.push_back({m->name, m->id});
        brontal::PluginFolder f;
        f.path = "PlugIn";
        f.plugins.push_back(tables);
        return f;
    }();
    return folder;
}

}  // namespace rv::fuzz
