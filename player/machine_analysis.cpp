// What Attach works out once from the records that never change (markers,
// labels, operators): the first statement at or after each record, the first
// end record, the statement shortcuts, the label index and the targets of
// constant jumps.
#include <algorithm>

#include "player/machine_evaluation.h"

namespace rv::player {

void Machine::AnalyseImage() {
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
    labels_.Build(image_, firstEnd_);
    FindConstantJumpTargets();
}

void Machine::FindConstantJumpTargets() {
    jumpTargets_.assign(std::size_t(codeCount_), kNotAJump);
    if (!labels_.Usable()) return;
    for (int32_t i = 0; i < codeCount_; ++i) {
        const Record& r = code_[i];
        if ((r.opcode != op::Goto && r.opcode != op::Gosub) || !LabelIndex::IsConstantKind(r.aKind)) continue;
        int32_t target = std::min(labels_.FindByOperand(r.aKind, r.aValue),
                                  labels_.FindByText(LabelIndex::ConstantText(image_, r.aKind, r.aValue)));
        jumpTargets_[std::size_t(i)] = target == LabelIndex::kNone ? kNoLabel : target;
    }
}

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

namespace {

// Whether the comparison holds for x < y (bit 0), x == y (bit 1) and x > y
// (bit 2), as the integer operator answers.
uint8_t ComparisonOutcomes(int32_t opcode) {
    const int32_t pairs[3][2] = {{0, 1}, {0, 0}, {1, 0}};
    uint8_t holds = 0;
    for (int i = 0; i < 3; ++i) {
        Value result;
        if (machine_rules::ApplyIntegerOperator(opcode, pairs[i][0], pairs[i][1], result) && result.IsTrue())
            holds |= uint8_t(1u << i);
    }
    return holds;
}

}  // namespace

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
            case op::Label: s.kind = kNothing; continue;
            case op::LoopStart: s.kind = kLoopStart; continue;
            case op::LoopAgain: s.kind = kLoopAgain; continue;
            default: break;
        }
        if ((r.opcode != op::If && r.opcode != op::Evaluate) || r.aKind != operand::Record ||
            uint32_t(r.aValue) >= uint32_t(codeCount_))
            continue;
        const Record& e = code_[r.aValue];
        Shortcut candidate;
        if (!ShortcutOperands(e, &candidate)) continue;
        if (r.opcode == op::If && e.opcode >= op::Equal && e.opcode <= op::Greater) {
            candidate.kind = kIfCompare;
            candidate.holds = ComparisonOutcomes(e.opcode);
        } else if (r.opcode == op::Evaluate && e.opcode == op::Assign) {
            candidate.kind = kSetInteger;
        } else if (r.opcode == op::Evaluate && e.opcode == op::AddTo) {
            candidate.kind = kAddInteger;
        } else {
            continue;
        }
        s = candidate;
    }
}

}  // namespace rv::player
