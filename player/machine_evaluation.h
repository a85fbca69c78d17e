// The machine's evaluation of operands and records, and the integer rules of
// the operators, inlined into every part of the machine (the statement loop,
// the operators and the statements all evaluate operands). Only the machine's
// own files include this header.
//
// Inside the machine an Integer or Float temporary holds only its type and
// first payload word (value_ops.h); what leaves the machine is canonical.
#pragma once

#include <cstring>

#include "player/machine.h"
#include "player/opcodes.h"
#include "player/value_ops.h"

#define RV_HOT_INLINE inline __attribute__((always_inline))

namespace rv::player {

namespace machine_rules {

// Division and remainder by zero, and of the smallest integer by -1, give 0.
inline int32_t Divide(int32_t x, int32_t y) { return y == 0 || (x == INT32_MIN && y == -1) ? 0 : x / y; }
inline int32_t Remainder(int32_t x, int32_t y) { return y == 0 || (x == INT32_MIN && y == -1) ? 0 : x % y; }

// What a number operator gives for two integers (wrapping, comparisons 1 or
// 0); false for opcodes without a number meaning (assignments, indexes,
// unknown operators).
RV_HOT_INLINE bool ApplyIntegerOperator(int32_t opcode, int32_t x, int32_t y, Value& out) {
    using value_ops::SetInteger;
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

// Assignment (op::Assign) or add-to (op::AddTo) of `y` to an integer entry,
// wrapping.
RV_HOT_INLINE void StoreInteger(uint32_t* entry, int32_t opcode, int32_t y) {
    if (opcode == op::Assign) entry[3] = uint32_t(y);
    else entry[3] += uint32_t(y);
}

}  // namespace machine_rules

// Entries 0 to 13 move down one place and entry 14 is lost; entry 15 is never
// written, so it always holds the empty marker.
inline void Machine::Push(int32_t* stack, int32_t position) {
    std::memmove(stack + 1, stack, sizeof(int32_t) * (kStackSize - 2));
    stack[0] = position;
}

inline void Machine::Pop(int32_t* stack) { std::memmove(stack, stack + 1, sizeof(int32_t) * (kStackSize - 1)); }

// The entry of an integer variable that lies inside the area, or null.
RV_HOT_INLINE uint32_t* Machine::IntegerEntry(int32_t offset) {
    const uint64_t o = uint32_t(offset);
    if (o + variable::kShortWords > variableWords_) return nullptr;
    uint32_t* entry = variables_ + o;
    return int32_t(entry[1]) == variable::Integer ? entry : nullptr;
}

// The common shape: an integer variable and an integer constant or variable.
// Evaluating such operands does nothing else, so the operator works on the
// words themselves, without building Values; false for any other shape.
RV_HOT_INLINE bool Machine::ApplyToIntegerVariable(const Record& r, Value& out) {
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
    if (r.opcode == op::Assign || r.opcode == op::AddTo) {
        machine_rules::StoreInteger(a, r.opcode, y);
        value_ops::SetInteger(out, int32_t(a[3]));
        return true;
    }
    return machine_rules::ApplyIntegerOperator(r.opcode, int32_t(a[3]), y, out);
}

RV_HOT_INLINE void Machine::ApplyOperator(const Record& r, Value& out) {
    if (r.aKind == operand::Variable && ApplyToIntegerVariable(r, out)) return;
    ApplyOperatorToValues(r, out);
}

// An operator whose value is dropped (a statement of its own, or the operand
// of an evaluate statement). An assignment to a plain variable then builds
// neither A's value nor the new one: reading a variable does nothing else.
RV_HOT_INLINE void Machine::ApplyOperatorForEffect(const Record& r) {
    Value dropped;
    if (r.aKind == operand::Variable) {
        if (ApplyToIntegerVariable(r, dropped)) return;
        if (r.opcode == op::Assign || r.opcode == op::AddTo) {
            AssignForEffect(r);
            return;
        }
    }
    ApplyOperatorToValues(r, dropped);
}

// EvaluateRecord, for a record whose value is dropped.
RV_HOT_INLINE void Machine::EvaluateRecordForEffect(int32_t index) {
    if (depth_ >= kMaxDepth || budget_ <= 0) return;
    --budget_;
    ++depth_;
    const Record& r = RecordAt(index);
    if (IsOperator(r.opcode)) ApplyOperatorForEffect(r);
    else RunStatementOfOperand(r, index);
    --depth_;
}

// A record's value: an operator's result, or Integer 0 after a statement ran.
// Past the nesting limit or the statement's budget a record yields Integer 0.
RV_HOT_INLINE void Machine::EvaluateRecord(int32_t index, Value& out) {
    if (depth_ >= kMaxDepth || budget_ <= 0) {
        value_ops::SetInteger(out, 0);
        return;
    }
    --budget_;
    ++depth_;
    const Record& r = RecordAt(index);
    if (IsOperator(r.opcode)) {
        ApplyOperator(r, out);
    } else {
        RunStatementOfOperand(r, index);
        value_ops::SetInteger(out, 0);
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
            value_ops::SetInteger(out, int32_t(entry[3]));
            return;
        }
        if (type == variable::Float) {
            value_ops::SetFloatBits(out, entry[3]);
            return;
        }
    }
    ReadTextOrBlockVariable(offset, out);
}

RV_HOT_INLINE void Machine::ValueOfOperand(int32_t kind, int32_t value, Value& out) {
    switch (kind) {
        case operand::Integer: value_ops::SetInteger(out, value); return;
        case operand::Variable: ReadVariable(value, out); return;
        case operand::Record: EvaluateRecord(value, out); return;
        case operand::Float: value_ops::SetFloatBits(out, uint32_t(value)); return;
        case operand::String: ReadStringConstant(value, out); return;
        case operand::CallSequence: RunCallSequence(value, out); return;  // may move the position
        case operand::Object:
        case operand::ObjectArray: ObjectAsValue(out); return;
        case operand::ComputedVariable: ReadVariable(ComputedOffset(value), out); return;
        default: value_ops::SetInteger(out, 0); return;
    }
}

// Assignment and add-to on the variable at `offset`; nothing when its entry
// does not lie inside the variable area or its type is none of the four.
RV_HOT_INLINE void Machine::StoreInVariable(int32_t opcode, int32_t offset, Value& b) {
    const uint64_t o = uint32_t(offset);
    if (o + variable::kShortWords > variableWords_) return;
    uint32_t* entry = variables_ + o;
    const int32_t type = int32_t(entry[1]);
    if (type == variable::Integer) {
        machine_rules::StoreInteger(entry, opcode, IntegerOf(b));
    } else if (type == variable::Float) {
        float f = opcode == op::Assign ? FloatOf(b) : std::bit_cast<float>(entry[3]) + FloatOf(b);
        entry[3] = std::bit_cast<uint32_t>(f);
    } else if (o + variable::kLongWords <= variableWords_) {
        StoreTextOrBlock(opcode == op::Assign, entry, b);
    }
}

// Back to the statement behind the innermost loop start; as with return, an
// empty stack ends the run.
RV_HOT_INLINE void Machine::LoopAgain() {
    position_ = loopStack_[0] == kEmptyMarker ? EndPosition() : loopStack_[0];
}

RV_HOT_INLINE void Machine::RunStatement(const Record& r, int32_t index) {
    switch (r.opcode) {
        case op::Evaluate:
            if (r.aKind == operand::Record) {
                EvaluateRecordForEffect(r.aValue);
            } else {
                Value a;
                ValueOfOperand(r.aKind, r.aValue, a);
            }
            break;
        case op::If: {
            Value a;
            ValueOfOperand(r.aKind, r.aValue, a);
            if (!a.IsTrue()) SkipForward(false);
            break;
        }
        case op::LoopStart: Push(loopStack_, position_); break;
        case op::LoopAgain: LoopAgain(); break;
        case op::LoopEnd: Pop(loopStack_); break;
        case op::Wait: RunWait(r); break;
        case op::Stop: state_.waitCount = -1; break;
        // May move the position: releasing and destroying the objects runs
        // their plug-ins' code.
        case op::Delete: host_.DeleteObjects(r.aKind, r.aValue); break;
        case op::ElseIf:
        case op::Else: SkipForward(true); break;
        case op::LoopTest: RunLoopTest(r); break;
        case op::Gosub: Jump(r, index, true); break;
        case op::Goto: Jump(r, index, false); break;
        case op::Return: ReturnFromGosub(); break;
        case op::FramePeriod: RunFramePeriod(r); break;
        case op::SaveVariables:
        case op::LoadVariables:
        case op::SaveState:
        case op::LoadFlaggedVariables:
        case op::LoadVariableBlock:
        case op::LoadObjectStates: RunStateFileStatement(r); break;
        case op::EndRun: MakeCurrentRecordTheEnd(); break;
        case op::Send: RunSend(r); break;
        default: break;  // end, endif, label, and opcodes without meaning
    }
    // Most statements leave the position on their own record.
    const Record& now = position_ == index ? r : RecordAt(position_);
    if (now.opcode == op::End) state_.quit = true;
}

}  // namespace rv::player
