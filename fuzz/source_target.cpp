// A script source through the compiler's front end (parsing, includes, name
// resolution against the stand-in plug-in's tables, code generation). What
// compiles must load in the player, run, and list in the dump.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/stand_in_folder.h"
#include "fuzz/stand_in_player.h"
#include "fuzz/targets.h"
#include "tools/brontal/compiler.h"
#include "tools/brontal/dump.h"
#include "tools/brontal/parser.h"

namespace rv::fuzz {

void RunSource(const uint8_t* data, std::size_t size) {
    WriteInput("Sorce.src", data, size);
    brontal::Diagnostics diagnostics;
    brontal::Program program;
    std::vector<uint8_t> image;
    bool ok = brontal::ParseProgram("Sorce.src", &program, diagnostics);
    ok = brontal::CompileProgram(program, StandInPluginFolder(), diagnostics, &image) && ok;
    // Every message as the compiler prints it (positions, file names, notes).
    for (const brontal::Diagnostic& d : diagnostics.All()) diagnostics.Format(d);
    Require(ok == (diagnostics.ErrorCount() == 0), "the compiler's result and its errors disagree");
    if (!ok) return;

    StandInPlayer player(false);
    Require(player.Load(image.data(), image.size()), "a compiled script does not load");
    player.Run(100, 1000);
    static FILE* sink = std::fopen("/dev/null", "w");
    std::string error;
    Require(brontal::DumpScript(image, &StandInPluginFolder(), sink, &error), "the dump refuses a compiled script");
}

}  // namespace rv::fuzz
