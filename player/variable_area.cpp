/*
 * Cuts a word array into consecutive pieces and turns one piece's value into text. Pieces copy no
 * words but point into the caller's array, which must outlive them. VariableValueText reads
 * through that pointer and does not check the kind itself.
 */
#include "player/variable_area.h"

#include <algorithm>

#include "player/opcodes.h"
#include "player/value_text.h"

namespace rv::player {

std::vector<VariablePiece> SplitVariableArea(const uint32_t* w, uint32_t count) {
    std::vector<VariablePiece> pieces;
    uint32_t o = 0;
    while (o < count) {
        VariablePiece piece;
        piece.offset = o;
        piece.entry = w + o;
        // Tested first, as the zero test reads four words: in 10 words with entries at 0 and 4,
        // the last 2 are trailing.
        if (o + variable::kShortWords > count) {
            piece.kind = VariablePiece::Kind::Trailing;
            piece.words = count - o;
        } else if (w[o] == 0 && w[o + 1] == 0 && w[o + 2] == 0 && w[o + 3] == 0) {
            uint32_t end = o;
            while (end < count && w[end] == 0) ++end;
            piece.kind = VariablePiece::Kind::Padding;
            piece.words = std::max(end, o + 1) - o;
        } else {
            piece.type = int32_t(w[o + 1]);
            piece.flags = w[o + 2];
            // A string or block with fewer than 67 words left becomes Other and advances 4, yet
            // keeps its type, so VariableValueText must not get it: its 256 bytes would pass the
            // area's end.
            const bool known = piece.type == variable::Integer || piece.type == variable::Float ||
                               ((piece.type == variable::String || piece.type == variable::Block) &&
                                o + variable::kLongWords <= count);
            piece.kind = known ? VariablePiece::Kind::Value : VariablePiece::Kind::Other;
            piece.words = known ? uint32_t(variable::WordsOf(piece.type)) : uint32_t(variable::kShortWords);
        }
        o += piece.words;
        pieces.push_back(piece);
    }
    return pieces;
}

std::string VariableValueText(const VariablePiece& piece) {
    const uint32_t* value = piece.entry + variable::kValueWord;
    switch (piece.type) {
        case variable::Integer: return std::to_string(int32_t(*value));
        case variable::Float: return FloatText(int32_t(*value));
        case variable::String: return QuotedText(reinterpret_cast<const char*>(value), 256);
        case variable::Block: return BlockText(reinterpret_cast<const char*>(value));
        default: return {};
    }
}

}  // namespace rv::player
