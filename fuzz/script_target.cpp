// The compiled script through the player's loader and machine, and through the
// compiler's dump, which lists any file the player would load.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/stand_in_folder.h"
#include "fuzz/stand_in_player.h"
#include "fuzz/targets.h"
#include "tools/brontal/dump.h"

namespace rv::fuzz {

namespace {

// Enough to pass through loops, calls and waits (the stand-in player also
// bounds the evaluations, which a damaged script can spend by the million).
constexpr int kFrames = 100;
constexpr int kStatements = 1000;

}  // namespace

void RunScript(const uint8_t* data, std::size_t size) {
    {
        StandInPlayer player(false);
        if (!player.Load(data, size)) return;
        player.Run(kFrames, kStatements);
    }
    static FILE* sink = std::fopen("/dev/null", "w");
    std::string error;
    bool listed = brontal::DumpScript(std::vector<uint8_t>(data, data + size), &StandInPluginFolder(), sink, &error);
    Require(listed, "the dump refuses a script that the player loads");
}

}  // namespace rv::fuzz
