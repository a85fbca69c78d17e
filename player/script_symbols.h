// The compiler's symbol file: the names of a compiled script's variables,
// written by Brontal beside the script ("Sorce.rvs" has "Sorce.sym") so that
// listings of the variables (a replay's dumps) can name them. A text of lines
//
//   script <bytes> <hash>                  the script file it belongs to
//   variable <offset> <name>               a variable at that word offset
//   array <offset> <name> <count> <words>  `count` elements of `words` words each
//
// The hash is FNV-1a (64 bits, in hexadecimal) of the script file's bytes, so
// a symbol file left behind by an older compile is recognised and not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rv::player {

struct VariableSymbol {
    std::string name;
    uint32_t offset = 0;
    uint32_t count = 0;  // elements of an array; 0 for a plain variable
    uint32_t words = 0;  // words of one element of an array
};

struct ScriptSymbols {
    uint64_t scriptBytes = 0;
    uint64_t scriptHash = 0;
    std::vector<VariableSymbol> variables;

    // The name of the variable entry at `offset` ("flags[3]" for an element),
    // empty when no symbol names it.
    std::string NameAt(uint32_t offset) const;
};

uint64_t ScriptHash(const uint8_t* bytes, std::size_t size);

// The symbols for the script file `script` (its bytes and hash filled in).
std::string FormatSymbols(const ScriptSymbols& symbols);
// False when the text is not a symbol file.
bool ParseSymbols(std::string_view text, ScriptSymbols* symbols);

// The symbol file of a script file: its name with ".sym" for its extension.
std::string SymbolFileOf(const std::string& scriptPath);

enum class SymbolsStatus { Loaded, Missing, Stale };
// Reads the symbol file of `scriptPath`. Stale: the file is there but does not
// belong to the script as it is (or cannot be read as a symbol file).
SymbolsStatus LoadSymbolsFor(const std::string& scriptPath, ScriptSymbols* symbols);

}  // namespace rv::player
