// The operators: what a code record in the operator range computes from its
// two operands. The integer rules live in machine_evaluation.h, because the
// statement loop's shortcuts apply them too.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/message.h"
#include "player/machine_evaluation.h"
#include "player/messages.h"

namespace rv::player {

using namespace value_ops;
using machine_rules::ApplyIntegerOperator;

namespace {

// A comparison operator applied to the result of a three-way comparison.
bool ComparisonHolds(int32_t opcode, int c) {
    switch (opcode) {
        case op::Equal: return c == 0;
        case op::NotEqual: return c != 0;
        case op::LessOrEqual: return c <= 0;
        case op::GreaterOrEqual: return c >= 0;
        case op::Less: return c < 0;
        default: return c > 0;
    }
}

// A comparison operator applied to two numbers (NaN compares unequal to all).
bool ComparisonHolds(int32_t opcode, float x, float y) {
    switch (opcode) {
        case op::Equal: return x == y;
        case op::NotEqual: return x != y;
        case op::LessOrEqual: return x <= y;
        case op::GreaterOrEqual: return x >= y;
        case op::Less: return x < y;
        default: return x > y;
    }
}

}  // namespace

void Machine::AssignForEffect(const Record& r) {
    Value b;
    ValueOfOperand(r.bKind, r.bValue, b);
    StoreInVariable(r.opcode, r.aValue, b);
}

void Machine::StoreTextOrBlock(bool assign, uint32_t* entry, Value& b) {
    switch (int32_t(entry[1])) {
        case variable::String: {
            char* text = reinterpret_cast<char*>(entry + 3);
            char buffer[kPayloadSize];
            const char* addition = TextOf(b, buffer);
            if (assign) {
                std::size_t n = strnlen(addition, kMaxTextBytes);
                std::memcpy(text, addition, n);
                std::memset(text + n, 0, kPayloadSize - n);
            } else {
                std::size_t length = strnlen(text, kMaxTextBytes);
                std::size_t n = strnlen(addition, kMaxTextBytes - length);
                std::memcpy(text + length, addition, n);
                text[length + n] = 0;
            }
            return;
        }
        case variable::Block:
            if (!assign) return;
            Canonicalize(b);
            std::memcpy(entry + 3, b.bytes, kPayloadSize);
            return;
        default: return;
    }
}

// Every operator whose operands are not the integer shape: the operands are
// evaluated (A, then B) into Values and the operator applies to their types.
__attribute__((noinline)) void Machine::ApplyOperatorToValues(const Record& r, Value& out) {
    const int32_t opcode = r.opcode;
    if (opcode == op::Element || opcode == op::TextElement) {
        ElementOffset(r, out);
        return;
    }
    const int32_t aKind = r.aKind, aValue = r.aValue;
    if (opcode >= op::Equal && opcode <= op::Greater && CompareTextsInPlace(r, out)) return;
    Value a, b;
    ValueOfOperand(aKind, aValue, a);
    ValueOfOperand(r.bKind, r.bValue, b);
    if (aKind == operand::Variable || aKind == operand::ComputedVariable) {
        // A computed variable is located by evaluating its record once more,
        // whatever the operator.
        int32_t offset = aKind == operand::Variable ? aValue : ComputedOffset(aValue);
        if (opcode == op::Assign || opcode == op::AddTo) {
            StoreInVariable(opcode, offset, b);
            ValueOfOperand(aKind, aValue, out);  // the new value
            return;
        }
    }
    if (a.type == kInteger && b.type == kInteger && ApplyIntegerOperator(opcode, a.integer, b.integer, out)) return;
    if (a.type == kString && ApplyTextOperator(opcode, a, b, out)) return;
    ApplyNumberOperator(opcode, a, b, out);
}

// A text held by a string constant or a string variable, read in place: the
// text its String would hold, bounded to 255 bytes. False for other operands.
bool Machine::TextInPlace(int32_t kind, int32_t value, const char** text, std::size_t* length) const {
    if (kind == operand::String) {
        std::size_t bound = 0;
        *text = image_ ? image_->StringConstant(value, &bound) : nullptr;
        if (!*text) return false;
        *length = strnlen(*text, std::min(bound, kMaxTextBytes));
        return true;
    }
    if (kind != operand::Variable) return false;
    const uint64_t o = uint32_t(value);
    if (o + variable::kLongWords > variableWords_ || int32_t(variables_[o + 1]) != variable::String) return false;
    *text = reinterpret_cast<const char*>(variables_ + o + 3);
    *length = strnlen(*text, kMaxTextBytes);
    return true;
}

// Two texts read in place compare as their Strings would (strcmp order), with
// no Value built; false when either operand is not such a text.
bool Machine::CompareTextsInPlace(const Record& r, Value& out) {
    const char *x, *y;
    std::size_t nx, ny;
    if (!TextInPlace(r.aKind, r.aValue, &x, &nx) || !TextInPlace(r.bKind, r.bValue, &y, &ny)) return false;
    int c = std::memcmp(x, y, std::min(nx, ny));
    if (c == 0) c = nx < ny ? -1 : nx > ny ? 1 : 0;
    SetInteger(out, ComparisonHolds(r.opcode, c));
    return true;
}

// The index operators: A's value is a variable word offset (A itself is not
// evaluated), B the element index; elements are entries of A's length.
void Machine::ElementOffset(const Record& r, Value& out) {
    Value b;
    ValueOfOperand(r.bKind, r.bValue, b);
    uint32_t step = variable::kShortWords;
    if (r.opcode == op::TextElement) {
        const uint64_t o = uint32_t(r.aValue);
        int32_t type = o + 2 <= variableWords_ ? int32_t(variables_[o + 1]) : 0;
        if (type == variable::String || type == variable::Block) step = variable::kLongWords;
    }
    SetInteger(out, int32_t(uint32_t(r.aValue) + step * uint32_t(IntegerOf(b))));
}

// The left operand is a String: texts compare and join. False for opcodes
// without a text meaning.
bool Machine::ApplyTextOperator(int32_t opcode, Value& a, Value& b, Value& out) {
    char buffer[kPayloadSize];
    switch (opcode) {
        case op::Not: SetInteger(out, a.text[0] == 0); return true;
        case op::And: SetInteger(out, a.integer != 0 && b.integer != 0); return true;
        case op::Or: SetInteger(out, a.integer != 0 || b.integer != 0); return true;
        case op::Add: {
            const char* addition = TextOf(b, buffer);
            std::size_t length = strnlen(a.text, kMaxTextBytes);
            std::size_t n = strnlen(addition, kMaxTextBytes - length);
            out.type = kString;
            std::memcpy(out.text, a.text, length);
            std::memcpy(out.text + length, addition, n);
            std::memset(out.text + length + n, 0, kPayloadSize - length - n);
            return true;
        }
        case op::Equal:
        case op::NotEqual:
        case op::LessOrEqual:
        case op::GreaterOrEqual:
        case op::Less:
        case op::Greater: {
            a.text[kMaxTextBytes] = 0;
            SetInteger(out, ComparisonHolds(opcode, std::strcmp(a.text, TextOf(b, buffer))));
            return true;
        }
        default: return false;
    }
}

// Numbers: in float when either side is a Float, else in integer. An opcode
// that has no number meaning shows the unknown-operator message.
void Machine::ApplyNumberOperator(int32_t opcode, const Value& a, const Value& b, Value& out) {
    // A Block on either side gives 0 before the opcode is looked at.
    if (a.type == kBlock || b.type == kBlock) {
        SetInteger(out, 0);
        return;
    }
    if (a.type == kFloat || b.type == kFloat) {
        const float x = FloatOf(a), y = FloatOf(b);
        switch (opcode) {
            case op::Negate: SetFloat(out, x * -1.0f); return;
            case op::Not: SetInteger(out, x == 0.0f); return;
            case op::Multiply: SetFloat(out, x * y); return;
            case op::Divide: SetFloat(out, x / y); return;
            case op::Remainder:
                SetInteger(out, machine_rules::Remainder(TruncateFloat(x), TruncateFloat(y)));
                return;
            case op::Add: SetFloat(out, x + y); return;
            case op::Subtract: SetFloat(out, x - y); return;
            case op::And: SetInteger(out, x != 0.0f && y != 0.0f); return;
            case op::Or: SetInteger(out, x != 0.0f || y != 0.0f); return;
            case op::Equal:
            case op::NotEqual:
            case op::LessOrEqual:
            case op::GreaterOrEqual:
            case op::Less:
            case op::Greater: SetInteger(out, ComparisonHolds(opcode, x, y)); return;
            default: break;
        }
    } else if (ApplyIntegerOperator(opcode, IntegerOf(a), IntegerOf(b), out)) {
        return;
    }
    platform::ShowMessage("演算子が存在しない", kErrorCaption);
    SetInteger(out, 0);
}

}  // namespace rv::player
