// --dump: a compiled script as readable records. Every record of every
// section is listed with its fields decoded, and every code record also as
// the source it stands for (variables as v<offset>, objects as slot<offset>,
// string constants quoted as UTF-8, nested records and call sequences
// written out inline).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/brontal/plugin_tables.h"

namespace rv::brontal {

// `plugins` (may be null) names classes and methods. False, with `error`
// set, when the bytes are not a script image the player would load.
bool DumpScript(const std::vector<uint8_t>& file, const PluginFolder* plugins, std::FILE* out, std::string* error);

}  // namespace rv::brontal
