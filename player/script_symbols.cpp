/*
 * Writes, reads and looks up the names of a script's variables. FormatSymbols and ParseSymbols are
 * the two directions of one text format, and the parser sorts by offset because NameAt does a
 * binary search. LoadSymbolsFor joins the steps: it derives the file name, parses the text and
 * keeps the names only when the recorded size and hash match the script's present bytes.
 */
#include "player/script_symbols.h"

#include <algorithm>
#include <charconv>

#include "platform/files.h"

namespace rv::player {

namespace {

// Takes the next word off the front of `rest`. At the end of the line the word is empty, which
// ReadNumber and IsName both refuse, so a missing field fails the parse.
std::string_view NextWord(std::string_view* rest) {
    while (!rest->empty() && rest->front() == ' ') rest->remove_prefix(1);
    std::size_t n = rest->find(' ');
    if (n == std::string_view::npos) n = rest->size();
    std::string_view word = rest->substr(0, n);
    rest->remove_prefix(n);
    return word;
}

template <class T>
bool ReadNumber(std::string_view word, T* out, int base = 10) {
    if (word.empty()) return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out, base);
    // The whole word has to be consumed, so "12x" fails, as does a number too large for T.
    return ec == std::errc() && end == word.data() + word.size();
}

bool IsName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

// Only the last symbol that starts at or before `offset` is considered. With "flags" at 10 holding
// 5 elements of 4 words, offset 22 lies 12 words in and gives "flags[3]"; 23 falls inside an
// element and 30 past the end, so both give an empty name.
std::string ScriptSymbols::NameAt(uint32_t offset) const {
    // The variables are in offset order.
    auto after = std::upper_bound(variables.begin(), variables.end(), offset,
                                  [](uint32_t o, const VariableSymbol& v) { return o < v.offset; });
    if (after == variables.begin()) return {};
    const VariableSymbol& v = *(after - 1);
    if (v.count == 0) return v.offset == offset ? v.name : std::string();
    const uint32_t into = offset - v.offset;
    if (v.words == 0 || into % v.words != 0 || into / v.words >= v.count) return {};
    return v.name + "[" + std::to_string(into / v.words) + "]";
}

uint64_t ScriptHash(const uint8_t* bytes, std::size_t size) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

std::string FormatSymbols(const ScriptSymbols& symbols) {
    char hash[32];
    // to_chars writes no terminating zero, so `end` is needed to bound the string.
    auto [end, ec] = std::to_chars(hash, hash + sizeof hash, symbols.scriptHash, 16);
    (void)ec;
    std::string text = "# Brontal's names of the script's variables\nscript " + std::to_string(symbols.scriptBytes) +
                       " " + std::string(hash, end) + "\n";
    for (const VariableSymbol& v : symbols.variables) {
        if (v.count == 0) {
            text += "variable " + std::to_string(v.offset) + " " + v.name + "\n";
        } else {
            text += "array " + std::to_string(v.offset) + " " + v.name + " " + std::to_string(v.count) + " " +
                    std::to_string(v.words) + "\n";
        }
    }
    return text;
}

// After a false return `symbols` may be partly filled; LoadSymbolsFor clears it in that case.
bool ParseSymbols(std::string_view text, ScriptSymbols* symbols) {
    *symbols = ScriptSymbols{};
    bool identified = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is taken whole and ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        std::string_view kind = NextWord(&line);
        if (kind == "script") {
            if (!ReadNumber(NextWord(&line), &symbols->scriptBytes) ||
                !ReadNumber(NextWord(&line), &symbols->scriptHash, 16))
                return false;
            identified = true;
            continue;
        }
        VariableSymbol v;
        if (kind != "variable" && kind != "array") return false;
        if (!ReadNumber(NextWord(&line), &v.offset)) return false;
        v.name = std::string(NextWord(&line));
        if (!IsName(v.name)) return false;
        // A count of 0 is refused because it marks a plain variable in VariableSymbol.
        if (kind == "array" && (!ReadNumber(NextWord(&line), &v.count) || !ReadNumber(NextWord(&line), &v.words) ||
                                v.count == 0 || v.words == 0))
            return false;
        if (!NextWord(&line).empty()) return false;
        symbols->variables.push_back(std::move(v));
    }
    std::sort(symbols->variables.begin(), symbols->variables.end(),
              [](const VariableSymbol& a, const VariableSymbol& b) { return a.offset < b.offset; });
    return identified;
}

std::string SymbolFileOf(const std::string& scriptPath) {
    std::size_t slash = scriptPath.rfind('/');
    std::size_t dot = scriptPath.rfind('.');
    // A dot before the last slash belongs to a folder: "v1.2/game" becomes "v1.2/game.sym".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return scriptPath + ".sym";
    return scriptPath.substr(0, dot) + ".sym";
}

SymbolsStatus LoadSymbolsFor(const std::string& scriptPath, ScriptSymbols* symbols) {
    *symbols = ScriptSymbols{};
    // Found as the player finds the script.
    auto read = [](const std::string& name, std::vector<uint8_t>* data) {
        std::string path;
        if (!platform::ResolveProgramPath(name, &path)) path = name;
        return platform::ReadWholeFile(path, data);
    };
    std::vector<uint8_t> text, script;
    if (!read(SymbolFileOf(scriptPath), &text)) return SymbolsStatus::Missing;
    // Parsing has to come before the comparisons, as it fills in the size and hash they use. A
    // script that cannot be read also counts as Stale.
    if (!read(scriptPath, &script) ||
        !ParseSymbols(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), symbols) ||
        symbols->scriptBytes != script.size() || symbols->scriptHash != ScriptHash(script.data(), script.size())) {
        *symbols = ScriptSymbols{};
        return SymbolsStatus::Stale;
    }
    return SymbolsStatus::Loaded;
}

}  // namespace rv::player
