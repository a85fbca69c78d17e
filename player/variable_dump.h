// A script's variables as text, one "name = value" line each, for a replay's
// checkpoints: readable, and compared line by line with a stored dump.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "player/script_image.h"

namespace rv::player {

// Every variable of the image's variable area in order, named v<offset>
// (its word offset, as the compiler's dump shows it), with VariableValueText.
std::string DumpVariables(ScriptImage& image);

// The "name = value" lines of a dump by name; other lines (comments starting
// with #, blank lines) are passed over.
std::map<std::string, std::string> ReadVariableDump(std::string_view dump);

}  // namespace rv::player
