#include "player/machine.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/message.h"
#include "platform/text.h"
#include "player/messages.h"
#include "player/opcodes.h"
#include "player/value_ops.h"

namespace rv::player {

using namespace value_ops;

// The hot paths (constants, integer variables, nested records, the integer
// operators) are inlined into their callers; everything else goes through
// out-of-line forms.
#define RV_HOT_INLINE inline __attribute__((always_inline))

namespace {

// Jump targets of constant jumps: a label index, or one of these.
constexpr int32_t kNotAJump = -2;
constexpr int32_t kNoLabel = -1;

template <typename T>
bool Compare(int32_t opcode, T x, T y) {
    switch (opcode) {
        case op::Equal: return x == y;
        case op::NotEqual: return x != y;
        case op::LessOrEqual: return x <= y;
        case op::GreaterOrEqual: return x >= y;
        case op::Less: return x < y;
        default: return x > y;
    }
}

// Division and remainder by zero, and of the smallest integer by -1, give 0.
int32_t Divide(int32_t x, int32_t y) { return y == 0 || (x == INT32_MIN && y == -1) ? 0 : x / y; }
int32_t Remainder(int32_t x, int32_t y) { return y == 0 || (x == INT32_MIN && y == -1) ? 0 : x % y; }

// The integer mode of the number operators; false for opcodes without a
// number meaning.
RV_HOT_INLINE bool IntegerOperator(int32_t opcode, int32_t x, int32_t y, Value& out) {
    const uint32_t ux = uint32_t(x), uy = uint32_t(y);
    switch (opcode) {
        case op::Negate: SetInteger(out, int32_t(0u - ux)); return true;
        case op::Not: SetInteger(out, x == 0); return true;
        case op::Multiply: SetInteger(out, int32_t(ux * uy)); return true;
        case op::Divide: SetInteger(out, Divide(x, y)); return true;
        case op::Remainder: SetInteger(out, Remainder(x, y)); return true;
        case op::Add: SetInteger(out, int32_t(ux + uy)); return true;
        case op::Subtract: SetInteger(out, int32_t(ux - uy)); return true;
        case op::Equal: SetInteger(out, x == y); return true;
        case op::NotEqual: SetInteger(out, x != y); return true;
        case op::LessOrEqual: SetInteger(out, x <= y); return true;
        case op::GreaterOrEqual: SetInteger(out, x >= y); return true;
        case op::Less: SetInteger(out, x < y); return true;
        case op::Greater: SetInteger(out, x > y); return true;
        case op::And: SetInteger(out, x != 0 && y != 0); return true;
        case op::Or: SetInteger(out, x != 0 || y != 0); return true;
        default: return false;
    }
}

}  // namespace

Machine::Machine(MachineState& state, MachineHost& host) : state_(state), host_(host) { ResetStacks(); }

void Machine::ResetStacks() {
    std::fill(callStack_, callStack_ + kStackSize, kEmptyMarker);
    std::fill(loopStack_, loopStack_ + kStackSize, kEmptyMarker);
}

// Entries 0 to 13 move down one place and entry 14 is lost; entry 15 is never
// written, so it always holds the empty marker.
void Machine::Push(int32_t* stack, int32_t position) {
    std::memmove(stack + 1, stack, sizeof(int32_t) * (kStackSize - 2));
    stack[0] = position;
}

void Machine::Pop(int32_t* stack) { std::memmove(stack, stack + 1, sizeof(int32_t) * (kStackSize - 1)); }

void Machine::Attach(ScriptImage* image) {
    image_ = image;
    code_ = image ? image->CodeRecords() : nullptr;
    codeCount_ = image ? image->CodeCount() : 0;
    variables_ = image ? image->VariableWordsData() : nullptr;
    variableWords_ = image ? image->VariableAreaWords() : 0;
    position_ = 0;
    depth_ = 0;
    ResetStacks();

    nextStatement_.assign(std::size_t(codeCount_), codeCount_);
    for (int32_t i = codeCount_ - 1, next = codeCount_; i >= 0; --i) {
        if (code_[i].marker != 0) next = i;
        nextStatement_[std::size_t(i)] = next;
    }
    firstEnd_ = codeCount_;
    for (int32_t i = 0; i < codeCount_; ++i)
        if (code_[i].opcode == op::End) {
            firstEnd_ = i;
            break;
        }

    BuildShortcuts();
    labels_.Build(image, firstEnd_);
    jumpTargets_.assign(std::size_t(codeCount_), kNotAJump);
    if (!labels_.Usable()) return;
    for (int32_t i = 0; i < codeCount_; ++i) {
        const Record& r = code_[i];
        if ((r.opcode != op::Goto && r.opcode != op::Gosub) || !LabelIndex::IsConstantKind(r.aKind)) continue;
        int32_t target = std::min(labels_.FindByOperand(r.aKind, r.aValue),
                                  labels_.FindByText(LabelIndex::ConstantText(image, r.aKind, r.aValue)));
        jumpTargets_[std::size_t(i)] = target == LabelIndex::kNone ? kNoLabel : target;
    }
}

void Machine::SetPosition(int32_t position) {
    if (uint32_t(position) < uint32_t(codeCount_)) position_ = position;
}

// The entry of an integer variable that lies inside the area, or null.
RV_HOT_INLINE uint32_t* Machine::IntegerEntry(int32_t offset) {
    const uint64_t o = uint32_t(offset);
    if (o + variable::kShortWords > variableWords_) return nullptr;
    uint32_t* entry = variables_ + o;
    return int32_t(entry[1]) == variable::Integer ? entry : nullptr;
}

// The common shape: an integer variable and an integer constant or variable.
// Evaluating such operands does nothing else, so the operator can work on the
// words themselves, without building Values; false for any other shape.
RV_HOT_INLINE bool Machine::IntegerOperands(const Record& r, Value& out) {
    uint32_t* a = IntegerEntry(r.aValue);
    if (!a) return false;
    int32_t y;
    if (r.bKind == operand::Integer) {
        y = r.bValue;
    } else if (r.bKind == operand::Variable) {
        const uint32_t* b = IntegerEntry(r.bValue);
        if (!b) return false;
        y = int32_t(b[3]);
    } else {
        return false;
    }
    switch (r.opcode) {
        case op::Assign: a[3] = uint32_t(y); break;
        case op::AddTo: a[3] += uint32_t(y); break;
        default: return IntegerOperator(r.opcode, int32_t(a[3]), y, out);
    }
    SetInteger(out, int32_t(a[3]));
    return true;
}

RV_HOT_INLINE void Machine::Operator(const Record& r, Value& out) {
    if (r.aKind == operand::Variable && IntegerOperands(r, out)) return;
    GeneralOperator(r, out);
}

// An operator whose value is dropped (a statement of its own, or the operand
// of an evaluate statement). An assignment to a plain variable then builds
// neither A's value nor the new one: reading a variable does nothing else.
RV_HOT_INLINE void Machine::OperatorForEffect(const Record& r) {
    Value dropped;
    if (r.aKind == operand::Variable) {
        if (IntegerOperands(r, dropped)) return;
        if (r.opcode == op::Assign || r.opcode == op::AddTo) {
            StoreForEffect(r);
            return;
        }
    }
    GeneralOperator(r, dropped);
}

void Machine::StoreForEffect(const Record& r) {
    Value b;
    Operand(r.bKind, r.bValue, b);
    Store(r.opcode, r.aValue, b);
}

// Nested, for a record whose value is dropped.
RV_HOT_INLINE void Machine::NestedForEffect(int32_t index) {
    if (depth_ >= kMaxDepth || budget_ <= 0) return;
    --budget_;
    ++depth_;
    const Record& r = RecordAt(index);
    if (IsOperator(r.opcode)) OperatorForEffect(r);
    else Execute(r, index);
    --depth_;
}

// Every evaluation that can lead back into itself (records through operands,
// call sequences through the player) passes here, in NestedForEffect or in
// RunCallSequence, which keep the nesting and the statement's budget.
RV_HOT_INLINE void Machine::Nested(int32_t index, Value& out) {
    if (depth_ >= kMaxDepth || budget_ <= 0) {
        SetInteger(out, 0);
        return;
    }
    --budget_;
    ++depth_;
    const Record& r = RecordAt(index);
    if (IsOperator(r.opcode)) {
        Operator(r, out);
    } else {
        Execute(r, index);
        SetInteger(out, 0);
    }
    --depth_;
}

// A variable is read only when its whole entry lies inside the variable area.
RV_HOT_INLINE void Machine::ReadVariable(int32_t offset, Value& out) {
    const uint64_t o = uint32_t(offset);
    if (o + variable::kShortWords <= variableWords_) {
        const uint32_t* entry = variables_ + o;
        const int32_t type = int32_t(entry[1]);
        if (type == variable::Integer) {
            SetInteger(out, int32_t(entry[3]));
            return;
        }
        if (type == variable::Float) {
            SetFloatBits(out, entry[3]);
            return;
        }
    }
    ReadLongVariable(offset, out);
}

RV_HOT_INLINE void Machine::Operand(int32_t kind, int32_t value, Value& out) {
    if (kind == operand::Integer) SetInteger(out, value);
    else if (kind == operand::Variable) ReadVariable(value, out);
    else if (kind == operand::Record) Nested(value, out);
    else OtherOperand(kind, value, out);
}

void Machine::OtherOperand(int32_t kind, int32_t value, Value& out) {
    switch (kind) {
        case operand::Float: SetFloatBits(out, uint32_t(value)); return;
        case operand::String: ReadStringConstant(value, out); return;
        case operand::CallSequence: RunCallSequence(value, out); return;
        case operand::Object:
        case operand::ObjectArray:
            platform::ShowMessage("オブジェクトが参照されました", kErrorCaption);
            SetInteger(out, 0);
            return;
        case operand::ComputedVariable: ReadVariable(ComputedOffset(value), out); return;
        default: SetInteger(out, 0); return;
    }
}

int32_t Machine::ComputedOffset(int32_t record) {
    Value v;
    Nested(record, v);
    return IntegerOf(v);
}

void Machine::ReadStringConstant(int32_t k, Value& out) {
    std::size_t bound = 0;
    const char* text = image_ ? image_->StringConstant(k, &bound) : nullptr;
    if (text) SetString(out, text, bound);
    else SetInteger(out, 0);
}

void Machine::RunCallSequence(int32_t first, Value& out) {
    out = Value::Zero();
    if (depth_ >= kMaxDepth || budget_ <= 0) {
        SetInteger(out, 0);
        return;
    }
    --budget_;
    ++depth_;
    host_.RunCallSequence(first, &out);
    --depth_;
}

// Strings, blocks, and every entry that is not an integer or float inside
// the area.
void Machine::ReadLongVariable(int32_t offset, Value& out) {
    const uint64_t o = uint32_t(offset);
    if (o + variable::kLongWords <= variableWords_) {
        const uint32_t* entry = variables_ + o;
        switch (int32_t(entry[1])) {
            case variable::String:
                SetString(out, reinterpret_cast<const char*>(entry + 3), kMaxTextBytes);
                return;
            case variable::Block:
                out.type = kBlock;
                std::memcpy(out.bytes, entry + 3, kPayloadSize);
                return;
            default: break;
        }
    }
    SetInteger(out, 0);
}

// Assignment and add-to on the variable at `offset`; nothing when its entry
// does not lie inside the variable area or its type is none of the four.
RV_HOT_INLINE void Machine::Store(int32_t opcode, int32_t offset, Value& b) {
    const uint64_t o = uint32_t(offset);
    if (o + variable::kShortWords > variableWords_) return;
    uint32_t* entry = variables_ + o;
    const int32_t type = int32_t(entry[1]);
    const bool assign = opcode == op::Assign;
    if (type == variable::Integer) {
        entry[3] = assign ? uint32_t(IntegerOf(b)) : entry[3] + uint32_t(IntegerOf(b));
    } else if (type == variable::Float) {
        float f = assign ? FloatOf(b) : std::bit_cast<float>(entry[3]) + FloatOf(b);
        entry[3] = std::bit_cast<uint32_t>(f);
    } else if (o + variable::kLongWords <= variableWords_) {
        StoreLong(assign, entry, b);
    }
}

void Machine::StoreLong(bool assign, uint32_t* entry, Value& b) {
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

__attribute__((noinline)) void Machine::GeneralOperator(const Record& r, Value& out) {
    const int32_t opcode = r.opcode;
    if (opcode == op::Element || opcode == op::TextElement) {
        IndexOperator(r, out);
        return;
    }
    const int32_t aKind = r.aKind, aValue = r.aValue;
    if (opcode >= op::Equal && opcode <= op::Greater && TextComparison(r, out)) return;
    Value a, b;
    Operand(aKind, aValue, a);
    Operand(r.bKind, r.bValue, b);
    if (aKind == operand::Variable || aKind == operand::ComputedVariable) {
        // A computed variable is located by evaluating its record once more,
        // whatever the operator.
        int32_t offset = aKind == operand::Variable ? aValue : ComputedOffset(aValue);
        if (opcode == op::Assign || opcode == op::AddTo) {
            Store(opcode, offset, b);
            Operand(aKind, aValue, out);  // the new value
            return;
        }
    }
    if (a.type == kInteger && b.type == kInteger && IntegerOperator(opcode, a.integer, b.integer, out)) return;
    if (a.type == kString && TextOperator(opcode, a, b, out)) return;
    NumberOperator(opcode, a, b, out);
}

// A text held by a string constant or a string variable, read in place: the
// text its String would hold, bounded to 255 bytes. False for other operands.
bool Machine::PlainText(int32_t kind, int32_t value, const char** text, std::size_t* length) const {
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

namespace {

bool TextCompare(int32_t opcode, int c) {
    switch (opcode) {
        case op::Equal: return c == 0;
        case op::NotEqual: return c != 0;
        case op::LessOrEqual: return c <= 0;
        case op::GreaterOrEqual: return c >= 0;
        case op::Less: return c < 0;
        default: return c > 0;
    }
}

}  // namespace

// Two texts read in place compare as their Strings would (strcmp order), with
// no Value built; false when either operand is not such a text.
bool Machine::TextComparison(const Record& r, Value& out) {
    const char *x, *y;
    std::size_t nx, ny;
    if (!PlainText(r.aKind, r.aValue, &x, &nx) || !PlainText(r.bKind, r.bValue, &y, &ny)) return false;
    int c = std::memcmp(x, y, std::min(nx, ny));
    if (c == 0) c = nx < ny ? -1 : nx > ny ? 1 : 0;
    SetInteger(out, TextCompare(r.opcode, c));
    return true;
}

// A's value is a variable word offset; A itself is not evaluated.
void Machine::IndexOperator(const Record& r, Value& out) {
    Value b;
    Operand(r.bKind, r.bValue, b);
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
bool Machine::TextOperator(int32_t opcode, Value& a, Value& b, Value& out) {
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
            SetInteger(out, TextCompare(opcode, std::strcmp(a.text, TextOf(b, buffer))));
            return true;
        }
        default: return false;
    }
}

void Machine::NumberOperator(int32_t opcode, const Value& a, const Value& b, Value& out) {
    // A Block on either side gives 0 before the opcode is looked at.
    if (a.type == kBlock || b.type == kBlock) {
        SetInteger(out, 0);
        return;
    }
    switch (opcode) {
        case op::Negate: case op::Not: case op::Multiply: case op::Divide: case op::Remainder:
        case op::Add: case op::Subtract: case op::Equal: case op::NotEqual: case op::LessOrEqual:
        case op::GreaterOrEqual: case op::Less: case op::Greater: case op::And: case op::Or:
            break;
        default:
            platform::ShowMessage("演算子が存在しない", kErrorCaption);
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
            case op::Remainder: SetInteger(out, Remainder(TruncateFloat(x), TruncateFloat(y))); return;
            case op::Add: SetFloat(out, x + y); return;
            case op::Subtract: SetFloat(out, x - y); return;
            case op::And: SetInteger(out, x != 0.0f && y != 0.0f); return;
            case op::Or: SetInteger(out, x != 0.0f || y != 0.0f); return;
            default: SetInteger(out, Compare(opcode, x, y)); return;
        }
    }
    IntegerOperator(opcode, IntegerOf(a), IntegerOf(b), out);
}

// The statements of loops and conditions, run inline in Step; the others
// go through OtherStatement.
RV_HOT_INLINE void Machine::Statement(const Record& r, int32_t index) {
    switch (r.opcode) {
        case op::Evaluate:
            if (r.aKind == operand::Record) {
                NestedForEffect(r.aValue);
            } else {
                Value a;
                Operand(r.aKind, r.aValue, a);
            }
            break;
        case op::If: {
            Value a;
            Operand(r.aKind, r.aValue, a);
            if (!a.IsTrue()) SkipForward(false);
            break;
        }
        case op::LoopStart: Push(loopStack_, position_); break;
        case op::LoopAgain:
            // As with return, an empty stack ends the run.
            position_ = loopStack_[0] == kEmptyMarker ? EndPosition() : loopStack_[0];
            break;
        case op::LoopEnd: Pop(loopStack_); break;
        case op::End:
        case op::EndIf:
        case op::Label: break;
        default: OtherStatement(r, index); break;
    }
    // Most statements leave the position on their own record.
    const Record& now = position_ == index ? r : RecordAt(position_);
    if (now.opcode == op::End) state_.quit = true;
}

void Machine::OtherStatement(const Record& r, int32_t index) {
    Value a;
    switch (r.opcode) {
        case op::Wait:
            Operand(r.aKind, r.aValue, a);
            state_.waitCount = std::max(IntegerOf(a), 1);
            break;
        case op::Stop: state_.waitCount = -1; break;
        case op::Delete: host_.DeleteObjects(r.aKind, r.aValue); break;
        case op::ElseIf:
        case op::Else: SkipForward(true); break;
        case op::LoopTest:
            Operand(r.aKind, r.aValue, a);
            if (a.integer == 1) {
                state_.waitCount = 1;
                WalkBackToLoopTest();
            }
            break;
        case op::Gosub: Jump(r, index, true); break;
        case op::Goto: Jump(r, index, false); break;
        case op::Return: {
            // With nothing stored the run ends: the position rests on the end record.
            int32_t top = callStack_[0];
            Pop(callStack_);
            position_ = top == kEmptyMarker ? EndPosition() : top;
            break;
        }
        case op::FramePeriod:
            Operand(r.aKind, r.aValue, a);
            host_.SetFramePeriod(IntegerOf(a));
            break;
        case op::SaveVariables:
        case op::LoadVariables:
        case op::SaveState:
        case op::LoadFlaggedVariables:
        case op::LoadVariableBlock:
        case op::LoadObjectStates: {
            Operand(r.aKind, r.aValue, a);
            char buffer[kPayloadSize];
            host_.RunStateStatement(r.opcode, TextOf(a, buffer));
            break;
        }
        case op::EndRun:
            // The current record (the statement that runs, also when this
            // record is reached through an operand) becomes an end record.
            if (image_ && uint32_t(position_) < uint32_t(codeCount_)) {
                image_->MakeEndRecord(position_);
                shortcuts_[std::size_t(position_)] = Shortcut{};
                firstEnd_ = std::min(firstEnd_, position_);
            }
            break;
        case op::Send:
            Operand(r.aKind, r.aValue, a);
            Canonicalize(a);
            state_.result = a;
            break;
        default: break;  // opcodes without meaning
    }
}

namespace {

enum ShortcutKind : uint8_t {
    kGeneral,     // no shortcut
    kPassOver,    // a record with marker 0
    kNothing,     // endif, label
    kLoopStart,
    kLoopAgain,
    kIfCompare,   // if (x <compare> y)
    kSetInteger,  // evaluate (x = y)
    kAddInteger,  // evaluate (x += y)
};

// Bits of Shortcut::holds for each comparison, indexed from op::Equal.
constexpr uint8_t kHolds[] = {0b010, 0b101, 0b011, 0b110, 0b001, 0b100};

}  // namespace

// A is a variable and B an integer constant or a variable, and the four words
// of each variable lie inside the area.
bool Machine::ShortcutOperands(const Record& e, Shortcut* s) const {
    auto inside = [&](int32_t offset) { return uint64_t(uint32_t(offset)) + variable::kShortWords <= variableWords_; };
    if (e.aKind != operand::Variable || !inside(e.aValue)) return false;
    if (e.bKind == operand::Variable) {
        if (!inside(e.bValue)) return false;
        s->bIsVariable = 1;
    } else if (e.bKind != operand::Integer) {
        return false;
    }
    s->a = e.aValue;
    s->b = e.bValue;
    return true;
}

void Machine::BuildShortcuts() {
    shortcuts_.assign(std::size_t(codeCount_), Shortcut{});
    for (int32_t i = 0; i < codeCount_; ++i) {
        const Record& r = code_[i];
        Shortcut& s = shortcuts_[std::size_t(i)];
        if (r.marker == 0) {
            s.kind = kPassOver;
            continue;
        }
        switch (r.opcode) {
            case op::EndIf:
            case op::Label: s.kind = kNothing; break;
            case op::LoopStart: s.kind = kLoopStart; break;
            case op::LoopAgain: s.kind = kLoopAgain; break;
            case op::If:
            case op::Evaluate: {
                if (r.aKind != operand::Record || uint32_t(r.aValue) >= uint32_t(codeCount_)) break;
                const Record& e = code_[r.aValue];
                Shortcut candidate;
                if (!ShortcutOperands(e, &candidate)) break;
                if (r.opcode == op::If && e.opcode >= op::Equal && e.opcode <= op::Greater) {
                    candidate.kind = kIfCompare;
                    candidate.holds = kHolds[e.opcode - op::Equal];
                } else if (r.opcode == op::Evaluate && e.opcode == op::Assign) {
                    candidate.kind = kSetInteger;
                } else if (r.opcode == op::Evaluate && e.opcode == op::AddTo) {
                    candidate.kind = kAddInteger;
                } else {
                    break;
                }
                s = candidate;
                break;
            }
            default: break;
        }
    }
}

// Does what Statement would do for the shortcut's statement run from Step:
// there the nesting and the budget cannot stop the operand, and nothing in
// these shapes acts but the operator itself. False, with nothing done, when a
// variable's type word no longer says integer.
RV_HOT_INLINE bool Machine::RunShortcut(const Shortcut& s) {
    switch (s.kind) {
        case kNothing: return true;
        case kLoopStart: Push(loopStack_, position_); return true;
        case kLoopAgain:
            position_ = loopStack_[0] == kEmptyMarker ? EndPosition() : loopStack_[0];
            if (RecordAt(position_).opcode == op::End) state_.quit = true;
            return true;
        default: break;
    }
    uint32_t* a = variables_ + s.a;
    if (int32_t(a[1]) != variable::Integer) return false;
    int32_t y = s.b;
    if (s.bIsVariable) {
        const uint32_t* b = variables_ + s.b;
        if (int32_t(b[1]) != variable::Integer) return false;
        y = int32_t(b[3]);
    }
    switch (s.kind) {
        case kSetInteger: a[3] = uint32_t(y); return true;
        case kAddInteger: a[3] += uint32_t(y); return true;
        default: {
            const int32_t x = int32_t(a[3]);
            const int c = (x > y) - (x < y);
            if (!((s.holds >> (c + 1)) & 1)) {
                SkipForward(false);
                if (RecordAt(position_).opcode == op::End) state_.quit = true;
            }
            return true;
        }
    }
}

// Step is only ever called by the main loop, between statements: nesting is
// 0 there and the statement's budget starts full.
void Machine::Step() {
    budget_ = kEvaluationBudget;
    int32_t at = position_;
    if (uint32_t(at) < uint32_t(codeCount_)) {
        const Shortcut* s = &shortcuts_[std::size_t(at)];
        if (s->kind == kPassOver) {
            at = nextStatement_[std::size_t(at)];
            position_ = at;
            s = uint32_t(at) < uint32_t(codeCount_) ? &shortcuts_[std::size_t(at)] : nullptr;
        }
        if (s && s->kind != kGeneral && RunShortcut(*s)) {
            position_ = int32_t(uint32_t(position_) + 1u);
            return;
        }
    }
    const Record& r = RecordAt(at);
    if (IsOperator(r.opcode)) OperatorForEffect(r);
    else Statement(r, at);
    // Unsigned, so a position past the end stays past it without overflow.
    position_ = int32_t(uint32_t(position_) + 1u);
}

// A statement reached through an operand.
void Machine::Execute(const Record& r, int32_t index) { Statement(r, index); }


// The walk behind a false if (stopping at a true elseif, an else or the
// matching endif) or behind a branch that ran (stopping at the matching endif
// only). It moves the machine's own position, so an elseif condition sees the
// position of its record; records with marker 0 are passed over.
void Machine::SkipForward(bool toEndIfOnly) {
    int depth = 0;
    for (;;) {
        if (RecordAt(position_).opcode == op::End) return;  // also past the end of the code
        ++position_;
        const Record& r = RecordAt(position_);
        if (r.marker == 0) continue;
        const int32_t opcode = r.opcode;
        if (depth > 0) {
            if (opcode == op::If) ++depth;
            else if (opcode == op::EndIf) --depth;
            continue;
        }
        if (opcode == op::If) {
            ++depth;
        } else if (opcode == op::EndIf) {
            return;
        } else if (!toEndIfOnly && opcode == op::Else) {
            return;
        } else if (!toEndIfOnly && opcode == op::ElseIf) {
            Value condition;
            Operand(r.aKind, r.aValue, condition);
            if (condition.IsTrue()) return;
        }
    }
}

// A loop test run as a statement finds itself. Reached through an operand it
// looks for the nearest loop test at or before the position; when there is
// none the position stays.
void Machine::WalkBackToLoopTest() {
    if (uint32_t(position_) >= uint32_t(codeCount_)) return;
    for (int32_t i = position_; i >= 0; --i)
        if (code_[i].opcode == op::LoopTest) {
            position_ = i;
            return;
        }
}

void Machine::Jump(const Record& r, int32_t index, bool gosub) {
    int32_t target = kNotAJump;
    if (uint32_t(index) < uint32_t(codeCount_)) target = jumpTargets_[std::size_t(index)];
    if (target != kNotAJump) {
        // A constant operand: its text is fixed and evaluating it does nothing
        // else, so the target found when the image was attached stands.
        if (gosub) Push(callStack_, position_);
        if (target != kNoLabel && target < firstEnd_) {
            position_ = target;
        } else {
            std::string text = LabelIndex::ConstantText(image_, r.aKind, r.aValue);
            LabelMissing(text.c_str(), firstEnd_);
        }
        return;
    }
    const int32_t kind = r.aKind, value = r.aValue;
    Value a;
    Operand(kind, value, a);
    char buffer[kPayloadSize];
    char text[kPayloadSize];
    std::strcpy(text, TextOf(a, buffer));
    if (gosub) Push(callStack_, position_);
    int32_t stop = firstEnd_;
    int32_t found = FindLabel(true, kind, value, text, &stop);
    if (found >= 0) position_ = found;
    else LabelMissing(text, stop);
}

void Machine::LabelMissing(const char* text, int32_t stop) {
    position_ = stop;
    platform::ShowMessage(platform::Cp932ToUtf8(text).c_str(), kErrorCaption);
}

// The first label before the first end record whose operand equals (kind,
// value) when `matchOperand`, or whose text equals `text`; -1 when there is
// none, with *stop the end record where the walk ended.
int32_t Machine::FindLabel(bool matchOperand, int32_t kind, int32_t value, const char* text, int32_t* stop) {
    if (labels_.Usable()) {
        int32_t found = labels_.FindByText(text);
        if (matchOperand) found = std::min(found, labels_.FindByOperand(kind, value));
        *stop = firstEnd_;
        return found < firstEnd_ ? found : -1;
    }
    // Labels with operands that may act or change: evaluate them in order, as
    // the walk reaches them.
    for (int32_t i = 0;; ++i) {
        const Record r = RecordAt(i);
        if (r.opcode == op::End) {
            *stop = i;
            return -1;
        }
        if (r.opcode != op::Label) continue;
        if (matchOperand && r.aKind == kind && r.aValue == value) return i;
        Value name;
        Operand(r.aKind, r.aValue, name);
        char buffer[kPayloadSize];
        if (std::strcmp(TextOf(name, buffer), text) == 0) return i;
    }
}

void Machine::JumpToLabel(const char* text) {
    RenewBudget();
    if (!text) text = "";
    Push(callStack_, position_);
    int32_t stop = firstEnd_;
    int32_t found = FindLabel(false, 0, 0, text, &stop);
    if (found >= 0) position_ = found;
    else LabelMissing(text, stop);
    state_.waitCount = 0;
}

Value Machine::Evaluate(int32_t record) {
    Value v;
    Evaluate(record, &v);
    return v;
}

void Machine::Evaluate(int32_t record, Value* out) {
    RenewBudget();
    Nested(record, *out);
    Canonicalize(*out);
}

Value Machine::EvaluateOperand(int32_t kind, int32_t value) {
    Value v;
    EvaluateOperand(kind, value, &v);
    return v;
}

void Machine::EvaluateOperand(int32_t kind, int32_t value, Value* out) {
    RenewBudget();
    Operand(kind, value, *out);
    Canonicalize(*out);
}

}  // namespace rv::player
