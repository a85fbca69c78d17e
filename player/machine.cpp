// The machine's entry points: taking an image, the statement loop (Step),
// positions, the host's jump, and evaluation for callers outside the machine.
#include "player/machine.h"

#include <algorithm>
#include <cstring>

#include "platform/message.h"
#include "player/machine_evaluation.h"
#include "player/messages.h"

namespace rv::player {

using namespace value_ops;

Machine::Machine(MachineState& state, MachineHost& host) : state_(state), host_(host) { ResetStacks(); }

void Machine::ResetStacks() {
    std::fill(callStack_, callStack_ + kStackSize, kEmptyMarker);
    std::fill(loopStack_, loopStack_ + kStackSize, kEmptyMarker);
}

void Machine::Attach(ScriptImage* image) {
    image_ = image;
    code_ = image ? image->CodeRecords() : nullptr;
    codeCount_ = image ? image->CodeCount() : 0;
    variables_ = image ? image->VariableWordsData() : nullptr;
    variableWords_ = image ? image->VariableAreaWords() : 0;
    position_ = 0;
    depth_ = 0;
    ResetStacks();
    AnalyseImage();
}

void Machine::SetPosition(int32_t position) {
    if (uint32_t(position) < uint32_t(codeCount_)) position_ = position;
}

// Does what RunStatement would do for the shortcut's statement run from Step:
// there the nesting and the budget cannot stop the operand, and nothing in
// these shapes acts but the operator itself. False, with nothing done, when a
// variable's type word no longer says integer.
RV_HOT_INLINE bool Machine::RunShortcut(const Shortcut& s) {
    switch (s.kind) {
        case kNothing: return true;
        case kLoopStart: Push(loopStack_, position_); return true;
        case kLoopAgain:
            LoopAgain();
            QuitAtAnEndRecord();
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
        case kSetInteger: machine_rules::StoreInteger(a, op::Assign, y); return true;
        case kAddInteger: machine_rules::StoreInteger(a, op::AddTo, y); return true;
        default: {
            const int32_t x = int32_t(a[3]);
            const int ordering = (x > y) - (x < y);
            if (!((s.holds >> (ordering + 1)) & 1)) {
                SkipForward(false);
                QuitAtAnEndRecord();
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
        if (s && s->kind >= kNothing && RunShortcut(*s)) {
            position_ = int32_t(uint32_t(position_) + 1u);
            return;
        }
    }
    const Record& r = RecordAt(at);
    if (IsOperator(r.opcode)) ApplyOperatorForEffect(r);
    else RunStatement(r, at);
    // Unsigned, so a position past the end stays past it without overflow.
    position_ = int32_t(uint32_t(position_) + 1u);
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
    EvaluateRecord(record, *out);
    Canonicalize(*out);
}

Value Machine::EvaluateOperand(int32_t kind, int32_t value) {
    Value v;
    EvaluateOperand(kind, value, &v);
    return v;
}

void Machine::EvaluateOperand(int32_t kind, int32_t value, Value* out) {
    RenewBudget();
    ValueOfOperand(kind, value, *out);
    Canonicalize(*out);
}

// ---- operands that the evaluation hands out of line

int32_t Machine::ComputedOffset(int32_t record) {
    Value v;
    EvaluateRecord(record, v);
    return IntegerOf(v);
}

// Strings, blocks, and every entry that is not an integer or float inside
// the area.
void Machine::ReadTextOrBlockVariable(int32_t offset, Value& out) {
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

void Machine::ReadStringConstant(int32_t k, Value& out) {
    std::size_t bound = 0;
    const char* text = image_ ? image_->StringConstant(k, &bound) : nullptr;
    if (text) SetString(out, text, bound);
    else SetInteger(out, 0);
}

void Machine::ObjectAsValue(Value& out) {
    platform::ShowMessage("オブジェクトが参照されました", kErrorCaption);
    SetInteger(out, 0);
}

// May move the position: the sequence's methods run plug-in code, which may
// call JumpToLabel, SetScriptPosition or SetWaitFrames through the host.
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

}  // namespace rv::player
