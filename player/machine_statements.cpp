// The statements that RunStatement hands on, and the control flow: the walks
// of if/elseif/else, loops, labels, gosub and return.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/message.h"
#include "platform/text.h"
#include "player/machine_evaluation.h"
#include "player/messages.h"

namespace rv::player {

using namespace value_ops;

// A statement reached through an operand, out of line: the evaluation that
// reaches it is inlined into RunStatement, which must not contain itself.
void Machine::RunStatementOfOperand(const Record& r, int32_t index) { RunStatement(r, index); }

void Machine::QuitAtAnEndRecord() {
    if (RecordAt(position_).opcode == op::End) state_.quit = true;
}

void Machine::RunWait(const Record& r) {
    Value a;
    ValueOfOperand(r.aKind, r.aValue, a);
    state_.waitCount = std::max(IntegerOf(a), 1);
}

// Waits a frame while the condition's first payload word is 1, coming back
// to this loop test.
void Machine::RunLoopTest(const Record& r) {
    Value a;
    ValueOfOperand(r.aKind, r.aValue, a);
    if (a.integer == 1) {
        state_.waitCount = 1;
        WalkBackToLoopTest();
    }
}

void Machine::RunFramePeriod(const Record& r) {
    Value a;
    ValueOfOperand(r.aKind, r.aValue, a);
    host_.SetFramePeriod(IntegerOf(a));
}

// May move the position: reading object states runs the objects' plug-in
// code (SetSaveData), and so does writing them (GetSaveData).
void Machine::RunStateFileStatement(const Record& r) {
    Value a;
    ValueOfOperand(r.aKind, r.aValue, a);
    char buffer[kPayloadSize];
    host_.RunStateStatement(r.opcode, TextOf(a, buffer));
}

void Machine::RunSend(const Record& r) {
    Value a;
    ValueOfOperand(r.aKind, r.aValue, a);
    Canonicalize(a);
    state_.result = a;
}

// The end-run statement: the current record (the statement that runs, also
// when this record is reached through an operand) becomes an end record.
void Machine::MakeCurrentRecordTheEnd() {
    if (!image_ || uint32_t(position_) >= uint32_t(codeCount_)) return;
    image_->MakeEndRecord(position_);
    shortcuts_[std::size_t(position_)] = Shortcut{};
    firstEnd_ = std::min(firstEnd_, position_);
}

// With nothing stored the run ends: the position rests on the end record.
void Machine::ReturnFromGosub() {
    int32_t top = callStack_[0];
    Pop(callStack_);
    position_ = top == kEmptyMarker ? EndPosition() : top;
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
            ValueOfOperand(r.aKind, r.aValue, condition);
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
    ValueOfOperand(kind, value, a);  // may move the position (a call sequence)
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
        ValueOfOperand(r.aKind, r.aValue, name);  // may move the position (a call sequence)
        char buffer[kPayloadSize];
        if (std::strcmp(TextOf(name, buffer), text) == 0) return i;
    }
}

}  // namespace rv::player
