/*
 * Maps the constant operands and texts of a script's labels to record indexes, so that a jump
 * needs a hash lookup and no walk. Build fills both maps in one ascending pass, and the two Find
 * methods only read them.
 */
#include "player/label_index.h"

#include <cstring>

#include "player/opcodes.h"
#include "player/value_ops.h"

namespace rv::player {

namespace {
// The cast to uint32_t keeps a negative value from spilling into the kind: kind 1, value -1 gives
// 0x1FFFFFFFF.
uint64_t OperandKey(int32_t kind, int32_t value) { return uint64_t(uint32_t(kind)) << 32 | uint32_t(value); }
}  // namespace

std::string LabelIndex::ConstantText(const ScriptImage* image, int32_t kind, int32_t value) {
    Value v;
    // Stays in place for other kinds and for a string constant that is not found.
    value_ops::SetInteger(v, 0);
    if (kind == operand::Integer) {
        value_ops::SetInteger(v, value);
    } else if (kind == operand::Float) {
        value_ops::SetFloat(v, std::bit_cast<float>(value));
    } else if (kind == operand::String && image) {
        std::size_t bound = 0;
        if (const char* text = image->StringConstant(value, &bound)) value_ops::SetString(v, text, bound);
    }
    char buffer[kPayloadSize];
    return value_ops::TextOf(v, buffer);
}

void LabelIndex::Build(const ScriptImage* image, int32_t end) {
    byText_.clear();
    byOperand_.clear();
    usable_ = true;
    if (!image) return;
    for (int32_t i = 0; i < end; ++i) {
        const Record& r = image->Code(i);
        if (r.opcode != op::Label) continue;
        if (!IsConstantKind(r.aKind)) {
            // A partial index could miss this label where the walk would stop at it, so one such
            // label discards everything.
            usable_ = false;
            byText_.clear();
            byOperand_.clear();
            return;
        }
        // try_emplace keeps the first entry, so the lowest index wins among duplicates.
        byOperand_.try_emplace(OperandKey(r.aKind, r.aValue), i);
        byText_.try_emplace(ConstantText(image, r.aKind, r.aValue), i);
    }
}

int32_t LabelIndex::FindByOperand(int32_t kind, int32_t value) const {
    auto it = byOperand_.find(OperandKey(kind, value));
    return it == byOperand_.end() ? kNone : it->second;
}

int32_t LabelIndex::FindByText(std::string_view text) const {
    auto it = byText_.find(text);
    return it == byText_.end() ? kNone : it->second;
}

}  // namespace rv::player
