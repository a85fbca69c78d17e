// Turns a parsed program into a compiled script image, resolving class and
// method names against the plug-in folder's tables.
//
// Layout: object region (slot words 0 to 2 hold the mark, the plug-in
// position and the class id), then the variable area at the variable offset,
// string constants, call sequences and code. The variable offset (header word
// 3) is at least four times the variable words, and the variable area is
// padded to that many bytes, so the raw variable block (that many bytes from
// the area's start) is exactly the area. ObjectIds are slot index + 1, so they
// increase with slot position. The code's one end record is its last record.
#pragma once

#include <cstdint>
#include <vector>

#include "player/script_symbols.h"
#include "tools/brontal/ast.h"
#include "tools/brontal/diagnostics.h"
#include "tools/brontal/plugin_tables.h"

namespace rv::brontal {

// False when there were errors; `image` is then left empty. `symbols` (may
// be null) receives the names of the variables, in offset order; the script's
// bytes and hash are the caller's to fill in.
bool CompileProgram(const Program& program, const PluginFolder& plugins, Diagnostics& diagnostics,
                    std::vector<uint8_t>* image, player::ScriptSymbols* symbols = nullptr);

}  // namespace rv::brontal
