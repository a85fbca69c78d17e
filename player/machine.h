// The virtual machine: runs the code records of a ScriptImage one statement
// at a time. It owns the position and the two stacks; the player owns the
// wait count, the quit flag and the result register (MachineState) and does
// the work of call sequences, delete, the frame period and state files
// (MachineHost).
//
// Every index, offset and position a script names is checked against its
// section; anything outside yields Integer 0 or does nothing, and the run goes
// on. Nesting of record evaluations is limited (kMaxDepth), and so is their
// number within one statement (kEvaluationBudget), so that records referring
// to themselves end their expression instead of the stack or the run: past
// either limit a record yields Integer 0. A compiled script's expressions are
// trees and stay far below both.
//
// Re-entry: a host call made from inside a statement (a call sequence's
// method, a delete, a state statement: each marked "May move the position")
// may call JumpToLabel, SetPosition or change the wait count; the statement
// then finishes from the changed position, and the end-of-run test after it
// looks at that position.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/value.h"
#include "player/label_index.h"
#include "player/machine_host.h"
#include "player/script_image.h"

namespace rv::player {

class Machine {
public:
    static constexpr int kStackSize = 16;
    static constexpr int32_t kEmptyMarker = -1;  // all bits set
    static constexpr int kMaxDepth = 1000;
    // Evaluations within one statement: enough for any expression a compiler
    // writes, and small enough that a damaged script whose records refer to
    // each other costs at most a few tens of milliseconds of its frame.
    static constexpr int32_t kEvaluationBudget = 1 << 19;

    Machine(MachineState& state, MachineHost& host);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Takes the image (not owned; null detaches). The position becomes the
    // first code record and both stacks are filled with the empty marker.
    void Attach(ScriptImage* image);

    // From the position, passes every record with statement marker 0,
    // evaluates the record there and moves one record forward. Called by the
    // main loop only, never from inside a statement.
    void Step();

    // The value of a code record: an operator's result, or Integer 0 after a
    // statement ran. Sets the quit flag when, after a statement, the record at
    // the position is an end record. The returned Value is canonical (every
    // payload byte not named by it is zero).
    Value Evaluate(int32_t record);
    void Evaluate(int32_t record, Value* out);
    // The value an operand (kind, value) stands for; canonical.
    Value EvaluateOperand(int32_t kind, int32_t value);
    void EvaluateOperand(int32_t kind, int32_t value, Value* out);

    // A code record index. SetPosition ignores an index outside the code.
    int32_t Position() const { return position_; }
    void SetPosition(int32_t position);

    // Host operation: pushes the position on the call stack, then jumps to the
    // first label whose text equals `text`; when there is none, shows the
    // text and rests on the end record. The wait count becomes 0 either way.
    void JumpToLabel(const char* text);

    // What the statement that Step ran last left of its evaluation budget
    // (0 when it reached the limit): kEvaluationBudget minus this is the
    // work it did, for a caller that bounds the work of many statements.
    int64_t BudgetLeft() const { return budget_; }

    // The stacks, entry 0 the top; kEmptyMarker where nothing is stored.
    const int32_t* CallStack() const { return callStack_; }
    const int32_t* LoopStack() const { return loopStack_; }

private:
    // Where the work is: machine.cpp holds the entry points (Attach, Step,
    // the host's jump), machine_evaluation.h the operand and record
    // evaluation that every part inlines, machine_operators.cpp the
    // operators, machine_statements.cpp the statements and the control flow,
    // machine_analysis.cpp what Attach works out once.
    const Record& RecordAt(int32_t index) const {
        return uint32_t(index) < uint32_t(codeCount_) ? code_[index] : ScriptImage::kEndRecord;
    }

    // Evaluation (machine_evaluation.h). Every evaluation that can lead back
    // into itself passes EvaluateRecord, EvaluateRecordForEffect or
    // RunCallSequence, which keep the nesting and the statement's budget.
    void EvaluateRecord(int32_t index, Value& out);
    void EvaluateRecordForEffect(int32_t index);
    void ValueOfOperand(int32_t kind, int32_t value, Value& out);
    void ReadVariable(int32_t offset, Value& out);
    void ReadTextOrBlockVariable(int32_t offset, Value& out);
    void ReadStringConstant(int32_t k, Value& out);
    void ObjectAsValue(Value& out);
    void RunCallSequence(int32_t first, Value& out);
    int32_t ComputedOffset(int32_t record);
    uint32_t* IntegerEntry(int32_t offset);

    // Operators (machine_operators.cpp; the first three inline).
    void ApplyOperator(const Record& r, Value& out);
    void ApplyOperatorForEffect(const Record& r);
    bool ApplyToIntegerVariable(const Record& r, Value& out);
    void ApplyOperatorToValues(const Record& r, Value& out);
    void AssignForEffect(const Record& r);
    void StoreInVariable(int32_t opcode, int32_t offset, Value& b);
    void StoreTextOrBlock(bool assign, uint32_t* entry, Value& b);
    void ElementOffset(const Record& r, Value& out);
    bool CompareTextsInPlace(const Record& r, Value& out);
    bool TextInPlace(int32_t kind, int32_t value, const char** text, std::size_t* length) const;
    bool ApplyTextOperator(int32_t opcode, Value& a, Value& b, Value& out);
    void ApplyNumberOperator(int32_t opcode, const Value& a, const Value& b, Value& out);

    // Statements (machine_statements.cpp; RunStatement inline). `index` is
    // the statement's record: the position when Step runs it, the operand's
    // record when an operand reaches it.
    void RunStatement(const Record& r, int32_t index);
    void RunStatementOfOperand(const Record& r, int32_t index);
    void LoopAgain();
    void RunWait(const Record& r);
    void RunLoopTest(const Record& r);
    void RunFramePeriod(const Record& r);
    void RunStateFileStatement(const Record& r);
    void RunSend(const Record& r);
    void MakeCurrentRecordTheEnd();
    void ReturnFromGosub();
    void SkipForward(bool toEndIfOnly);
    void WalkBackToLoopTest();
    void Jump(const Record& r, int32_t index, bool gosub);
    int32_t FindLabel(bool matchOperand, int32_t kind, int32_t value, const char* text, int32_t* stop);
    void LabelMissing(const char* text, int32_t stop);
    int32_t EndPosition() const { return firstEnd_; }
    void QuitAtAnEndRecord();

    void RenewBudget() {
        if (depth_ == 0) budget_ = kEvaluationBudget;
    }
    void ResetStacks();
    static void Push(int32_t* stack, int32_t position);
    static void Pop(int32_t* stack);

    MachineState& state_;
    MachineHost& host_;
    // Renewed by every outermost entry. Kept apart from depth_: the two are
    // changed together, and a combined wide store would stall the next load.
    int64_t budget_ = kEvaluationBudget;
    ScriptImage* image_ = nullptr;
    const Record* code_ = nullptr;
    int32_t codeCount_ = 0;
    uint32_t* variables_ = nullptr;
    uint64_t variableWords_ = 0;

    int32_t position_ = 0;
    int32_t callStack_[kStackSize];
    int32_t loopStack_[kStackSize];
    int depth_ = 0;

    // Statements that Step runs without the general dispatch: the loop
    // statements and the statements that do nothing, an if statement whose
    // condition compares an integer variable with an integer constant or
    // variable, and an evaluate statement that assigns or adds such an operand
    // to an integer variable. They apply the evaluation's own rules: a
    // comparison's outcome for each ordering of its operands is taken from the
    // integer operator itself when the image is attached. Operand offsets are
    // checked against the area then; the variables' type words are checked
    // when the statement runs, and any other case is evaluated as usual.
    enum ShortcutKind : uint8_t {
        kEvaluateAsUsual, kPassOver, kNothing, kLoopStart, kLoopAgain, kIfCompare, kSetInteger, kAddInteger
    };
    struct Shortcut {
        ShortcutKind kind = kEvaluateAsUsual;  // kPassOver: a record with marker 0
        uint8_t holds = 0;  // comparisons: bit 0 when x < y holds, bit 1 x == y, bit 2 x > y
        uint8_t bIsVariable = 0;
        int32_t a = 0;  // variable word offset
        int32_t b = 0;  // integer constant or variable word offset
    };
    void AnalyseImage();
    void BuildShortcuts();
    bool ShortcutOperands(const Record& e, Shortcut* s) const;
    bool RunShortcut(const Shortcut& s);
    void FindConstantJumpTargets();

    // Targets of constant jumps: a label index, or one of these.
    static constexpr int32_t kNotAJump = -2;
    static constexpr int32_t kNoLabel = -1;

    // Built by Attach from records that never change (markers, labels and
    // operators): the shortcuts, the first statement at or after each record,
    // and the label index with the target of every jump whose operand is a
    // constant.
    std::vector<Shortcut> shortcuts_;
    std::vector<int32_t> nextStatement_;
    LabelIndex labels_;
    std::vector<int32_t> jumpTargets_;
    // The first end record: where label searches stop. The end-run statement
    // can only move it earlier.
    int32_t firstEnd_ = 0;
};

}  // namespace rv::player
