// Reads the sources of a program into its trees: the main file, and every
// file it includes (at most once each, in the order of their first include).
// Declarations and statements keep their places; names are resolved later.
#pragma once

#include <string>

#include "tools/brontal/ast.h"
#include "tools/brontal/diagnostics.h"

namespace rv::brontal {

// Limits that keep bad input from exhausting the compiler's stack or the
// machine's: nesting of blocks and parentheses, the depth of an expression's
// records (the machine gives 0 past 1000), and nesting of includes.
constexpr int kMaxNesting = 200;
constexpr int kMaxExpressionDepth = 200;
constexpr int kMaxIncludeDepth = 64;

// Parses `mainPath` and what it includes into `program`. Includes name files
// relative to the including file; they must lie inside the folder of the main
// file (the game folder). False when the main file cannot be read.
bool ParseProgram(const std::string& mainPath, Program* program, Diagnostics& diagnostics);

// Converts a UTF-8 text of the source to CP932 as the engine stores it;
// reports at `pos` what cannot be encoded or is longer than 255 bytes.
bool SourceTextToCp932(const std::string& utf8, Pos pos, Diagnostics& diagnostics, std::string* cp932);

}  // namespace rv::brontal
