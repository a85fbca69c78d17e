// A script's variables as text, one "name = value" line each, for a replay's
// checkpoints: readable, and compared line by line with a stored dump.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "player/script_image.h"
#include "player/script_symbols.h"

namespace rv::player {

// Every variable of the image's variable area in order, with
// VariableValueText: named by `symbols` where they name it, else v<offset>
// (its word offset, as the compiler's dump shows it).
std::string DumpVariables(ScriptImage& image, const ScriptSymbols* symbols = nullptr);

// The "name = value" lines of a dump by name; other lines (comments starting
// with #, blank lines) are passed over.
std::map<std::string, std::string> ReadVariableDump(std::string_view dump);

}  // namespace rv::player
