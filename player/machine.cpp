#include "player/machine.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/message.h"
#include "platform/text.h"
#include "player/opcodes.h"
#include "player/value_ops.h"

namespace rv::player {

using namespace value_ops;

namespace {

constexpr const char* kCaption = "エラー報告";

// Jump targets of constant jumps: a label index, or one of these.
constexpr int32_t kNotAJump = -2;
constexpr int32_t kNoLabel = -1;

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

void Machine::Step() {
    int32_t at = position_;
    if (uint32_t(at) < uint32_t(codeCount_)) at = nextStatement_[std::size_t(at)];
    position_ = at;
    const Record& r = RecordAt(at);
    if (IsOperator(r.opcode)) {
        Value dropped;
        Operator(r, dropped);
    } else {
        Execute(r, at);
    }
    // Unsigned, so a position past the end stays past it without overflow.
    position_ = int32_t(uint32_t(position_) + 1u);
}

Value Machine::Evaluate(int32_t record) {
    Value v;
    Evaluate(record, &v);
    return v;
}

void Machine::Evaluate(int32_t record, Value* out) {
    Nested(record, *out);
    Canonicalize(*out);
}

Value Machine::EvaluateOperand(int32_t kind, int32_t value) {
    Value v;
    EvaluateOperand(kind, value, &v);
    return v;
}

void Machine::EvaluateOperand(int32_t kind, int32_t value, Value* out) {
    Operand(kind, value, *out);
    Canonicalize(*out);
}

void Machine::EvaluateRecord(int32_t index, Value& out) {
    const Record& r = RecordAt(index);
    if (IsOperator(r.opcode)) {
        Operator(r, out);
    } else {
        Execute(r, index);
        SetInteger(out, 0);
    }
}

// Every evaluation that can lead back into itself (records through operands,
// call sequences through the player) passes here or in RunCallSequence.
void Machine::Nested(int32_t index, Value& out) {
    if (depth_ >= kMaxDepth) {
        SetInteger(out, 0);
        return;
    }
    ++depth_;
    EvaluateRecord(index, out);
    --depth_;
}

void Machine::Operand(int32_t kind, int32_t value, Value& out) {
    switch (kind) {
        case operand::Integer: SetInteger(out, value); return;
        case operand::Float: SetFloat(out, std::bit_cast<float>(value)); return;
        case operand::String: ReadStringConstant(value, out); return;
        case operand::Record: Nested(value, out); return;
        case operand::CallSequence: RunCallSequence(value, out); return;
        case operand::Object:
        case operand::ObjectArray:
            platform::ShowMessage("オブジェクトが参照されました", kCaption);
            SetInteger(out, 0);
            return;
        case operand::Variable: ReadVariable(value, out); return;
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
    if (depth_ >= kMaxDepth) {
        SetInteger(out, 0);
        return;
    }
    ++depth_;
    host_.RunCallSequence(first, &out);
    --depth_;
}

// A variable is read only when its whole entry lies inside the variable area.
void Machine::ReadVariable(int32_t offset, Value& out) {
    const uint64_t o = uint32_t(offset);
    if (o + variable::kShortWords > variableWords_) {
        SetInteger(out, 0);
        return;
    }
    const uint32_t* entry = variables_ + o;
    switch (int32_t(entry[1])) {
        case variable::Integer: SetInteger(out, int32_t(entry[3])); return;
        case variable::Float: SetFloat(out, std::bit_cast<float>(entry[3])); return;
        case variable::String:
            if (o + variable::kLongWords > variableWords_) break;
            SetString(out, reinterpret_cast<const char*>(entry + 3), kMaxTextBytes);
            return;
        case variable::Block:
            if (o + variable::kLongWords > variableWords_) break;
            out.type = kBlock;
            std::memcpy(out.bytes, entry + 3, kPayloadSize);
            return;
        default: break;
    }
    SetInteger(out, 0);
}

// Assignment and add-to on the variable at `offset`; nothing when its entry
// does not lie inside the variable area or its type is none of the four.
void Machine::Store(int32_t opcode, int32_t offset, Value& b) {
    const uint64_t o = uint32_t(offset);
    if (o + variable::kShortWords > variableWords_) return;
    uint32_t* entry = variables_ + o;
    const int32_t type = int32_t(entry[1]);
    const bool assign = opcode == op::Assign;
    switch (type) {
        case variable::Integer:
            entry[3] = assign ? uint32_t(IntegerOf(b)) : entry[3] + uint32_t(IntegerOf(b));
            return;
        case variable::Float: {
            float f = assign ? FloatOf(b) : std::bit_cast<float>(entry[3]) + FloatOf(b);
            entry[3] = std::bit_cast<uint32_t>(f);
            return;
        }
        case variable::String: {
            if (o + variable::kLongWords > variableWords_) return;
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
            if (!assign || o + variable::kLongWords > variableWords_) return;
            Canonicalize(b);
            std::memcpy(entry + 3, b.bytes, kPayloadSize);
            return;
        default: return;
    }
}

void Machine::Operator(const Record& r, Value& out) {
    const int32_t opcode = r.opcode;
    if (opcode == op::Element || opcode == op::TextElement) {
        // A's value is a variable word offset; A itself is not evaluated.
        Value b;
        Operand(r.bKind, r.bValue, b);
        uint32_t step = variable::kShortWords;
        if (opcode == op::TextElement) {
            const uint64_t o = uint32_t(r.aValue);
            int32_t type = o + 2 <= variableWords_ ? int32_t(variables_[o + 1]) : 0;
            if (type == variable::String || type == variable::Block) step = variable::kLongWords;
        }
        SetInteger(out, int32_t(uint32_t(r.aValue) + step * uint32_t(IntegerOf(b))));
        return;
    }
    const int32_t aKind = r.aKind, aValue = r.aValue;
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
    if (a.type == kString && TextOperator(opcode, a, b, out)) return;
    NumberOperator(opcode, a, b, out);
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
            int c = std::strcmp(a.text, TextOf(b, buffer));
            bool result = opcode == op::Equal ? c == 0
                        : opcode == op::NotEqual ? c != 0
                        : opcode == op::LessOrEqual ? c <= 0
                        : opcode == op::GreaterOrEqual ? c >= 0
                        : opcode == op::Less ? c < 0
                        : c > 0;
            SetInteger(out, result);
            return true;
        }
        default: return false;
    }
}

namespace {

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

}  // namespace

void Machine::NumberOperator(int32_t opcode, const Value& a, const Value& b, Value& out) {
    switch (opcode) {
        case op::Negate: case op::Not: case op::Multiply: case op::Divide: case op::Remainder:
        case op::Add: case op::Subtract: case op::Equal: case op::NotEqual: case op::LessOrEqual:
        case op::GreaterOrEqual: case op::Less: case op::Greater: case op::And: case op::Or:
            break;
        default:
            platform::ShowMessage("演算子が存在しない", kCaption);
            SetInteger(out, 0);
            return;
    }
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
            case op::Remainder: SetInteger(out, Remainder(TruncateFloat(x), TruncateFloat(y))); return;
            case op::Add: SetFloat(out, x + y); return;
            case op::Subtract: SetFloat(out, x - y); return;
            case op::And: SetInteger(out, x != 0.0f && y != 0.0f); return;
            case op::Or: SetInteger(out, x != 0.0f || y != 0.0f); return;
            default: SetInteger(out, Compare(opcode, x, y)); return;
        }
    }
    const int32_t x = IntegerOf(a), y = IntegerOf(b);
    const uint32_t ux = uint32_t(x), uy = uint32_t(y);
    switch (opcode) {
        case op::Negate: SetInteger(out, int32_t(0u - ux)); return;
        case op::Not: SetInteger(out, x == 0); return;
        case op::Multiply: SetInteger(out, int32_t(ux * uy)); return;
        case op::Divide: SetInteger(out, Divide(x, y)); return;
        case op::Remainder: SetInteger(out, Remainder(x, y)); return;
        case op::Add: SetInteger(out, int32_t(ux + uy)); return;
        case op::Subtract: SetInteger(out, int32_t(ux - uy)); return;
        case op::And: SetInteger(out, x != 0 && y != 0); return;
        case op::Or: SetInteger(out, x != 0 || y != 0); return;
        default: SetInteger(out, Compare(opcode, x, y)); return;
    }
}

void Machine::Execute(const Record& r, int32_t index) {
    Value a;
    switch (r.opcode) {
        case op::Wait:
            Operand(r.aKind, r.aValue, a);
            state_.waitCount = std::max(IntegerOf(a), 1);
            break;
        case op::Stop: state_.waitCount = -1; break;
        case op::Evaluate: Operand(r.aKind, r.aValue, a); break;
        case op::Delete: host_.DeleteObjects(r.aKind, r.aValue); break;
        case op::If:
            Operand(r.aKind, r.aValue, a);
            if (!a.IsTrue()) SkipForward(false);
            break;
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
        case op::LoopStart: Push(loopStack_, position_); break;
        case op::LoopAgain:
            // As with return, an empty stack ends the run.
            position_ = loopStack_[0] == kEmptyMarker ? EndPosition() : loopStack_[0];
            break;
        case op::LoopEnd: Pop(loopStack_); break;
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
            if (image_ && uint32_t(index) < uint32_t(codeCount_)) {
                image_->MakeEndRecord(index);
                firstEnd_ = std::min(firstEnd_, index);
            }
            break;
        case op::Send:
            Operand(r.aKind, r.aValue, a);
            Canonicalize(a);
            state_.result = a;
            break;
        default: break;  // end, endif, label and opcodes without meaning
    }
    if (RecordAt(position_).opcode == op::End) state_.quit = true;
}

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
    platform::ShowMessage(platform::Cp932ToUtf8(text).c_str(), kCaption);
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
    if (!text) text = "";
    Push(callStack_, position_);
    int32_t stop = firstEnd_;
    int32_t found = FindLabel(false, 0, 0, text, &stop);
    if (found >= 0) position_ = found;
    else LabelMissing(text, stop);
    state_.waitCount = 0;
}

}  // namespace rv::player
