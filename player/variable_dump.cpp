/*
 * Writes a variable area as text lines and reads such text back into a map. DumpVariables splits
 * the area, keeps the Value pieces and formats each one. ReadVariableDump works on text alone and
 * returns the values as text, without parsing them.
 */
#include "player/variable_dump.h"

#include "player/variable_area.h"

namespace rv::player {

namespace {

constexpr std::string_view kSeparator = " = ";

}  // namespace

std::string DumpVariables(ScriptImage& image, const ScriptSymbols* symbols) {
    std::string dump;
    for (const VariablePiece& piece : SplitVariableArea(image.VariableWordsData(), image.VariableAreaWords())) {
        if (piece.kind != VariablePiece::Kind::Value) continue;
        std::string name = symbols ? symbols->NameAt(piece.offset) : std::string();
        dump += name.empty() ? "v" + std::to_string(piece.offset) : name;
        dump += kSeparator;
        dump += VariableValueText(piece);
        dump += '\n';
    }
    return dump;
}

std::map<std::string, std::string> ReadVariableDump(std::string_view dump) {
    std::map<std::string, std::string> values;
    while (!dump.empty()) {
        std::size_t end = dump.find('\n');
        std::string_view line = dump.substr(0, end);
        dump.remove_prefix(end == std::string_view::npos ? dump.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first separator splits the line, so "a = b = c" gives the name a and the value "b =
        // c".
        std::size_t at = line.find(kSeparator);
        if (line.empty() || line.front() == '#' || at == std::string_view::npos) continue;
        // A name that occurs twice keeps its later value.
        values[std::string(line.substr(0, at))] = std::string(line.substr(at + kSeparator.size()));
    }
    return values;
}

}  // namespace rv::player
