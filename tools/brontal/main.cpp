// Brontal: the script compiler. Compiles a game's sources into "Sorce.rvs",
// naming classes and methods by the tables of the game's plug-ins.
//
//   Brontal                          compile Sorce.src of the working folder
//   Brontal [-o out] [-p folder] [source]
//   Brontal --dump [-p folder] [script]
//
// Beside the script it writes the names of its variables (Sorce.sym for
// Sorce.rvs), which listings of the variables use.
// Exit code 0 on success, 1 when the sources have errors (no file is
// written), 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message.h"
#include "player/script_symbols.h"
#include "tools/brontal/compiler.h"
#include "tools/brontal/dump.h"
#include "tools/brontal/parser.h"
#include "tools/brontal/plugin_tables.h"

namespace {

constexpr const char* kDefaultSource = "Sorce.src";
constexpr const char* kDefaultOutput = "Sorce.rvs";
constexpr const char* kDefaultPlugins = "PlugIn";

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: Brontal [-o output] [-p plug-in folder] [source]\n"
                 "       Brontal --dump [-p plug-in folder] [script]\n"
                 "Compiles the source (default %s) into the script (default %s), resolving classes and\n"
                 "methods with the plug-ins of the plug-in folder (default %s), and writes the names of\n"
                 "the script's variables beside it (.sym). --dump prints a compiled script as readable\n"
                 "records.\n",
                 kDefaultSource, kDefaultOutput, kDefaultPlugins);
}

// Started without arguments (as the development dialog does) with a display:
// the errors also appear in a box, since nobody may read the terminal.
void ShowErrors(const rv::brontal::Diagnostics& d) {
    std::string text;
    int shown = 0;
    for (const rv::brontal::Diagnostic& diagnostic : d.All()) {
        if (diagnostic.severity == rv::brontal::Severity::Warning) continue;
        if (++shown > 10) {
            text += "...\n";
            break;
        }
        text += d.Format(diagnostic) + "\n";
    }
    text += std::to_string(d.ErrorCount()) + " error(s); the script was not written.";
    rv::platform::ShowMessage(text.c_str(), "Brontal");
}

int Dump(const std::string& path, const std::string& plugins, bool pluginsGiven) {
    std::vector<uint8_t> data;
    if (!rv::platform::ReadWholeFile(path, &data)) {
        std::fprintf(stderr, "Brontal: cannot read '%s'\n", path.c_str());
        return 1;
    }
    // Class and method names come from the plug-ins when they can be read;
    // the records are listed either way.
    rv::brontal::PluginFolder folder;
    rv::brontal::Diagnostics quiet;
    std::vector<rv::platform::FolderEntry> listing;
    const bool named = rv::platform::ListFolder(plugins, &listing);
    if (named) rv::brontal::ReadPluginFolder(plugins, &folder, quiet);
    else if (pluginsGiven)
        std::fprintf(stderr, "Brontal: the plug-in folder '%s' cannot be read; names are left out\n", plugins.c_str());
    std::string error;
    if (!rv::brontal::DumpScript(data, named ? &folder : nullptr, stdout, &error)) {
        std::fprintf(stderr, "Brontal: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// The names of the variables beside the script, for listings of them; a
// script without them still runs, so a failure is only a warning.
void WriteSymbols(const std::vector<uint8_t>& image, rv::player::ScriptSymbols* symbols, const std::string& path,
                  rv::brontal::Diagnostics& d) {
    symbols->scriptBytes = image.size();
    symbols->scriptHash = rv::player::ScriptHash(image.data(), image.size());
    const std::string text = rv::player::FormatSymbols(*symbols);
    rv::platform::ReplacingFileWriter out(path);
    out.Write(text.data(), text.size());
    if (!out.Commit()) d.Warning({}, "cannot write '" + path + "'; variables will be listed by number");
}

int Compile(const std::string& source, const std::string& output, const std::string& plugins, bool fromDialog) {
    rv::brontal::Diagnostics d;
    rv::brontal::Program program;
    rv::brontal::PluginFolder folder;
    std::vector<uint8_t> image;
    rv::player::ScriptSymbols symbols;
    // The tables first: each library is read in a child process, which is
    // cheaper to start while this one is still small.
    bool ok = rv::brontal::ReadPluginFolder(plugins, &folder, d);
    ok = rv::brontal::ParseProgram(source, &program, d) && ok;
    if (ok || !folder.plugins.empty()) ok = rv::brontal::CompileProgram(program, folder, d, &image, &symbols) && ok;
    if (ok) {
        rv::platform::ReplacingFileWriter out(output);
        out.Write(image.data(), image.size());
        if (!out.Commit()) {
            d.Error({}, "cannot write '" + output + "'");
            ok = false;
        }
    }
    if (ok) WriteSymbols(image, &symbols, rv::player::SymbolFileOf(output), d);
    d.Print(stderr);
    if (!ok && fromDialog && rv::platform::HasDisplay()) ShowErrors(d);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, output = kDefaultOutput, plugins = kDefaultPlugins;
    bool dump = false, pluginsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "Brontal: %s needs a value\n", arg.c_str());
                return false;
            }
            *into = argv[++i];
            return true;
        };
        if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return 0;
        } else if (arg == "--dump") {
            dump = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(&output)) return 2;
        } else if (arg == "-p" || arg == "--plugins") {
            if (!value(&plugins)) return 2;
            pluginsGiven = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "Brontal: unknown option '%s'\n", arg.c_str());
            Usage(stderr);
            return 2;
        } else if (source.empty()) {
            source = arg;
        } else {
            std::fprintf(stderr, "Brontal: more than one source given ('%s')\n", arg.c_str());
            return 2;
        }
    }
    try {
        if (dump) return Dump(source.empty() ? kDefaultOutput : source, plugins, pluginsGiven);
        return Compile(source.empty() ? kDefaultSource : source, output, plugins, argc == 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Brontal: %s\n", e.what());
        return 1;
    }
}
