// The stand-in plug-in's tables as the compiler reads a plug-in folder: one
// plug-in, at position 1, so compiled scripts create stand-in objects.
#pragma once

#include "tools/brontal/plugin_tables.h"

namespace rv::fuzz {

const brontal::PluginFolder& StandInPluginFolder();

}  // namespace rv::fuzz
