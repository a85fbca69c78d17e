// The language's operators: how each is written, how tightly it binds and
// which record it becomes. The parser reads it for the grammar and --dump
// for writing records back as source.
#pragma once

#include <cstdint>

#include "player/opcodes.h"
#include "tools/brontal/lexer.h"

namespace rv::brontal {

struct OperatorSpelling {
    Tok token;
    int16_t opcode;
    const char* spelling;
    int level;  // binary operators: 0 binds loosest; -1 for the others
};

inline constexpr int kBinaryLevels = 6;

// Binary operators are left-associative.
inline constexpr OperatorSpelling kOperators[] = {
    {Tok::OrOr, player::op::Or, "||", 0},
    {Tok::AndAnd, player::op::And, "&&", 1},
    {Tok::Equal, player::op::Equal, "==", 2},
    {Tok::NotEqual, player::op::NotEqual, "!=", 2},
    {Tok::Less, player::op::Less, "<", 3},
    {Tok::LessEqual, player::op::LessOrEqual, "<=", 3},
    {Tok::Greater, player::op::Greater, ">", 3},
    {Tok::GreaterEqual, player::op::GreaterOrEqual, ">=", 3},
    {Tok::Plus, player::op::Add, "+", 4},
    {Tok::Minus, player::op::Subtract, "-", 4},
    {Tok::Star, player::op::Multiply, "*", 5},
    {Tok::Slash, player::op::Divide, "/", 5},
    {Tok::Percent, player::op::Remainder, "%", 5},
    {Tok::Minus, player::op::Negate, "-", -1},
    {Tok::Bang, player::op::Not, "!", -1},
    {Tok::Assign, player::op::Assign, "=", -1},
    {Tok::PlusAssign, player::op::AddTo, "+=", -1},
};

// The entry of an operator record's opcode, or null.
constexpr const OperatorSpelling* OperatorOf(int32_t opcode) {
    for (const OperatorSpelling& o : kOperators)
        if (o.opcode == opcode) return &o;
    return nullptr;
}

}  // namespace rv::brontal

namespace rv::brontal {

// Statements written as a keyword and (for most) one value: the keyword, its
// record and whether the value is needed.
struct StatementSpelling {
    Tok keyword;
    int16_t opcode;
    enum Value : uint8_t { None, Required, Optional } value;
};

inline constexpr StatementSpelling kValueStatements[] = {
    {Tok::KwWait, player::op::Wait, StatementSpelling::Optional},  // wait; is one frame
    {Tok::KwStop, player::op::Stop, StatementSpelling::None},
    {Tok::KwEndRun, player::op::EndRun, StatementSpelling::None},
    {Tok::KwEnd, player::op::EndRun, StatementSpelling::None},  // the one end record stays last
    {Tok::KwFramePeriod, player::op::FramePeriod, StatementSpelling::Required},
    {Tok::KwSend, player::op::Send, StatementSpelling::Required},
    {Tok::KwSaveState, player::op::SaveState, StatementSpelling::Required},
    {Tok::KwLoadFlagged, player::op::LoadFlaggedVariables, StatementSpelling::Required},
    {Tok::KwLoadVarBlock, player::op::LoadVariableBlock, StatementSpelling::Required},
    {Tok::KwLoadObjects, player::op::LoadObjectStates, StatementSpelling::Required},
    {Tok::KwSaveVars, player::op::SaveVariables, StatementSpelling::Required},
    {Tok::KwLoadVars, player::op::LoadVariables, StatementSpelling::Required},
};

constexpr const StatementSpelling* ValueStatementOf(Tok keyword) {
    for (const StatementSpelling& s : kValueStatements)
        if (s.keyword == keyword) return &s;
    return nullptr;
}

constexpr const StatementSpelling* ValueStatementOfOpcode(int32_t opcode) {
    for (const StatementSpelling& s : kValueStatements)
        if (s.opcode == opcode) return &s;
    return nullptr;
}

}  // namespace rv::brontal
