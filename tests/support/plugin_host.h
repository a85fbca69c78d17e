// A FakeHost whose plug-in exports are those of libraries the caller loaded
// (the player's CallPluginExport, for plug-ins that reach each other).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "contract/exports.h"
#include "platform/files.h"
#include "platform/library.h"
#include "tests/support/fake_host.h"

namespace rv::test {

class PluginHost : public FakeHost {
public:
    void* CallPluginExport(const char* file, int32_t number) override {
        FakeHost::CallPluginExport(file, number);
        for (auto& [name, library] : libraries) {
            if (!platform::EqualsIgnoringCase(name, file)) continue;
            auto entry = reinterpret_cast<ServiceExport>(platform::FindExport(library, number));
            return entry ? entry() : nullptr;
        }
        return nullptr;
    }
    std::vector<std::pair<std::string, void*>> libraries;  // file name, library
};

}  // namespace rv::test
