// Compiles sources in process with the compiler library, in a temporary game
// folder that holds Default.rvl and the probe plug-in (the probe at position
// 1, Default at 2), and hands back the image and every diagnostic as printed.
#pragma once

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/game_folder.h"
#include "tools/brontal/compiler.h"
#include "tools/brontal/parser.h"
#include "tools/brontal/plugin_tables.h"

namespace rv::test {

struct Compiled {
    bool ok = false;
    std::vector<uint8_t> image;
    std::vector<std::string> diagnostics;  // "file:line:column: error: message"
    std::size_t errors = 0;
    bool Has(const std::string& line) const {
        for (const std::string& d : diagnostics)
            if (d == line) return true;
        return false;
    }
    std::string All() const {
        std::string s;
        for (const std::string& d : diagnostics) s += d + "\n";
        return s;
    }
};

class BrontalFixture {
public:
    BrontalFixture() {
        folder_.AddPlugin("Default.rvl");
        folder_.Link(BinDir() + "/../tests/plugins/probe_plugin.rvl", "PlugIn/Probe.rvl");
    }

    GameFolder& Folder() { return folder_; }

    // `files` maps names to UTF-8 texts; the first file compiled is Sorce.src.
    Compiled Compile(const std::map<std::string, std::string>& files, const std::string& main = "Sorce.src") {
        for (const auto& [name, text] : files) folder_.Write(name, text);
        char previous[4096];
        if (!getcwd(previous, sizeof previous)) previous[0] = 0;
        Compiled c;
        if (chdir(folder_.Path().c_str()) != 0) return c;
        brontal::Diagnostics d;
        brontal::Program program;
        brontal::PluginFolder plugins;
        bool ok = brontal::ParseProgram(main, &program, d);
        ok = brontal::ReadPluginFolder("PlugIn", &plugins, d) && ok;
        c.ok = brontal::CompileProgram(program, plugins, d, &c.image) && ok;
        if (previous[0] && chdir(previous) != 0) c.ok = false;
        for (const brontal::Diagnostic& diagnostic : d.All()) c.diagnostics.push_back(d.Format(diagnostic));
        c.errors = d.ErrorCount();
        return c;
    }
    Compiled Compile(const std::string& source) { return Compile({{"Sorce.src", source}}); }

private:
    GameFolder folder_;
};

}  // namespace rv::test
