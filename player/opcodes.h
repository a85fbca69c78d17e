// The numbers of the compiled script: statements, operators, call-sequence
// records and operand kinds. This table is the single source of those numbers,
// their names and their properties; the machine, the script builder, the
// compiler and the disassembler all read it.
//
// A code record whose opcode lies in kFirstOperator..kLastOperator is an
// operator: it computes a Value from its two operands. Every other code record
// is a statement: it acts and yields Integer 0. Call-sequence records have
// numbers of their own (they live in a separate section).
//
// Notes on special cases:
// - Index operators (190, 191) read operand A's value as a variable word
//   offset without evaluating A; every other operator evaluates A, then B.
// - Assignment operators (150, 151) need a variable as operand A (kind 7 or 9);
//   with any other A they are unknown operators.
// - Unary operators (101, 102) still evaluate B and ignore its value.
// - The loop test (17) waits a frame while its condition's first payload word
//   equals 1; the loop statements 22/23/24 keep their own stack.
#pragma once

#include <cstdint>

namespace rv::player {

// Properties of an opcode, or-ed together.
enum OpcodeFlag : uint32_t {
    kEvaluatesA = 1u << 0,    // operand A is evaluated as a value
    kRawA = 1u << 1,          // operand A is read as (kind, value) without evaluation
    kTextA = 1u << 2,         // operand A is evaluated and converted to text
    kEvaluatesB = 1u << 3,    // operand B is evaluated as a value
    kRawB = 1u << 4,          // operand B is read without evaluation
    kMovesPosition = 1u << 5, // may change the execution position
    kSetsWait = 1u << 6,      // may change the wait count
    kEndsRun = 1u << 7,       // reaching it ends the run
    kOpensBlock = 1u << 8,    // if
    kBranchesBlock = 1u << 9, // elseif, else
    kClosesBlock = 1u << 10,  // endif
    kStateFile = 1u << 11,    // operand A names a state file
    kUnary = 1u << 12,        // operator ignores B's value
    kTextMeaning = 1u << 13,  // operator has its own meaning when A is a String
    kAssigns = 1u << 14,      // operator writes the variable named by A
    kComparison = 1u << 15,   // operator yields Integer 1 or 0
    kIndex = 1u << 16,        // operator yields a variable word offset
    kCallsHost = 1u << 17,    // statement hands its work to the player
};

// X(identifier, number, name, flags)
#define RV_STATEMENT_TABLE(X)                                                                   \
    X(Wait, 0, "wait", kEvaluatesA | kSetsWait)                                                 \
    X(Stop, 1, "stop", kSetsWait)                                                               \
    X(Evaluate, 9, "evaluate", kEvaluatesA)                                                     \
    X(Delete, 11, "delete", kRawA | kCallsHost)                                                 \
    X(End, 12, "end", kEndsRun)                                                                 \
    X(If, 13, "if", kEvaluatesA | kMovesPosition | kOpensBlock)                                 \
    X(ElseIf, 14, "elseif", kEvaluatesA | kMovesPosition | kBranchesBlock)                      \
    X(Else, 15, "else", kMovesPosition | kBranchesBlock)                                        \
    X(EndIf, 16, "endif", kClosesBlock)                                                         \
    X(LoopTest, 17, "looptest", kEvaluatesA | kSetsWait | kMovesPosition)                       \
    X(Label, 18, "label", kRawA)                                                                \
    X(Gosub, 19, "gosub", kTextA | kMovesPosition)                                              \
    X(Return, 20, "return", kMovesPosition)                                                     \
    X(Goto, 21, "goto", kTextA | kMovesPosition)                                                \
    X(LoopStart, 22, "loopstart", 0)                                                            \
    X(LoopAgain, 23, "loopagain", kMovesPosition)                                               \
    X(LoopEnd, 24, "loopend", 0)                                                                \
    X(FramePeriod, 25, "frameperiod", kEvaluatesA | kCallsHost)                                 \
    X(SaveVariables, 26, "savevariables", kTextA | kStateFile | kCallsHost)                     \
    X(LoadVariables, 27, "loadvariables", kTextA | kStateFile | kCallsHost)                     \
    X(EndRun, 28, "endrun", kEndsRun)                                                           \
    X(SaveState, 29, "savestate", kTextA | kStateFile | kCallsHost)                             \
    X(LoadFlaggedVariables, 31, "loadflaggedvariables", kTextA | kStateFile | kCallsHost)       \
    X(LoadVariableBlock, 32, "loadvariableblock", kTextA | kStateFile | kCallsHost)             \
    X(LoadObjectStates, 33, "loadobjectstates", kTextA | kStateFile | kCallsHost)               \
    X(Send, 34, "send", kEvaluatesA)

#define RV_OPERATOR_TABLE(X)                                                                    \
    X(Negate, 101, "neg", kEvaluatesA | kEvaluatesB | kUnary)                                   \
    X(Not, 102, "not", kEvaluatesA | kEvaluatesB | kUnary | kTextMeaning | kComparison)         \
    X(Multiply, 110, "mul", kEvaluatesA | kEvaluatesB)                                          \
    X(Divide, 111, "div", kEvaluatesA | kEvaluatesB)                                            \
    X(Remainder, 112, "rem", kEvaluatesA | kEvaluatesB)                                         \
    X(Add, 120, "add", kEvaluatesA | kEvaluatesB | kTextMeaning)                                \
    X(Subtract, 121, "sub", kEvaluatesA | kEvaluatesB)                                          \
    X(Equal, 130, "eq", kEvaluatesA | kEvaluatesB | kTextMeaning | kComparison)                 \
    X(NotEqual, 131, "ne", kEvaluatesA | kEvaluatesB | kTextMeaning | kComparison)              \
    X(LessOrEqual, 132, "le", kEvaluatesA | kEvaluatesB | kTextMeaning | kComparison)           \
    X(GreaterOrEqual, 133, "ge", kEvaluatesA | kEvaluatesB | kTextMeaning | kComparison)        \
    X(Less, 134, "lt", kEvaluatesA | kEvaluatesB | kTextMeaning | kComparison)                  \
    X(Greater, 135, "gt", kEvaluatesA | kEvaluatesB | kTextMeaning | kComparison)               \
    X(And, 140, "and", kEvaluatesA | kEvaluatesB | kTextMeaning | kComparison)                  \
    X(Or, 141, "or", kEvaluatesA | kEvaluatesB | kTextMeaning | kComparison)                    \
    X(Assign, 150, "assign", kEvaluatesA | kEvaluatesB | kAssigns)                              \
    X(AddTo, 151, "addto", kEvaluatesA | kEvaluatesB | kAssigns)                                \
    X(Element, 190, "element", kRawA | kEvaluatesB | kIndex)                                    \
    X(TextElement, 191, "textelement", kRawA | kEvaluatesB | kIndex)

// Records of the call-sequence section. Their words 4 to 20 have meanings of
// their own (see the comments).
#define RV_CALL_TABLE(X)                                                                        \
    X(FirstArgument, 5, "firstarg", 0) /* operand kind, operand value: starts a new list */     \
    X(NextArgument, 6, "nextarg", 0)   /* operand kind, operand value: appends to the list */   \
    X(EndSequence, 7, "endseq", 0)     /* the sequence's result is returned */                  \
    X(MethodCall, 8, "call", 0)        /* method id, slot, index record or -1, has arguments */ \
    X(Create, 10, "create", 0)         /* plug-in position, class id, slot, has arguments, id */

// Statement and operator numbers: op::Wait, op::Add, ...
namespace op {
#define RV_ENUM_ENTRY(id, number, name, flags) id = number,
enum : int16_t { RV_STATEMENT_TABLE(RV_ENUM_ENTRY) RV_OPERATOR_TABLE(RV_ENUM_ENTRY) };
}  // namespace op

// Call-sequence record numbers: call_op::MethodCall, ...
namespace call_op {
enum : int16_t { RV_CALL_TABLE(RV_ENUM_ENTRY) };
#undef RV_ENUM_ENTRY
}  // namespace call_op

// A statement number without meaning, for records that only carry data
// (the slot range of an object array): run or evaluated, it does nothing.
constexpr int16_t kDataRecord = 2;

constexpr int16_t kFirstOperator = 100;
constexpr int16_t kLastOperator = 200;
constexpr bool IsOperator(int32_t opcode) { return opcode >= kFirstOperator && opcode <= kLastOperator; }

// Operand kinds: what the value word of a (kind, value) pair names.
namespace operand {
enum : int32_t {
    Integer = 0,           // the value is the integer
    Float = 1,             // the value holds the bits of a single-precision float
    String = 2,            // string constant number
    Zero = 3,              // Integer 0, whatever the value
    Record = 4,            // code record index: the result of evaluating it
    CallSequence = 5,      // call-sequence record index: the result of running it
    Object = 6,            // object slot word offset
    Variable = 7,          // variable word offset
    ObjectArray = 8,       // code record index: A value = first slot, B value = slot count
    ComputedVariable = 9,  // code record index: its value is a variable word offset
};
}  // namespace operand

// Variable entry types (word 1 of an entry) and entry lengths in words.
namespace variable {
enum : int32_t { Integer = 100, Float = 101, String = 102, Block = 103 };
constexpr int32_t kShortWords = 4;   // integer and float entries
constexpr int32_t kLongWords = 67;   // string and block entries: 3 words + 256 bytes
constexpr int32_t kValueWord = 3;    // where the value starts inside an entry
constexpr int32_t WordsOf(int32_t type) { return type == String || type == Block ? kLongWords : kShortWords; }
}  // namespace variable

enum class OpcodeClass : uint8_t { Statement, Operator, CallRecord };

struct OpcodeInfo {
    int16_t number;
    const char* name;
    OpcodeClass kind;
    uint32_t flags;
};

#define RV_INFO_ENTRY_STATEMENT(id, number, name, flags) {number, name, OpcodeClass::Statement, flags},
#define RV_INFO_ENTRY_OPERATOR(id, number, name, flags) {number, name, OpcodeClass::Operator, flags},
#define RV_INFO_ENTRY_CALL(id, number, name, flags) {number, name, OpcodeClass::CallRecord, flags},
inline constexpr OpcodeInfo kOpcodeTable[] = {
    RV_STATEMENT_TABLE(RV_INFO_ENTRY_STATEMENT) RV_OPERATOR_TABLE(RV_INFO_ENTRY_OPERATOR)
        RV_CALL_TABLE(RV_INFO_ENTRY_CALL)};
#undef RV_INFO_ENTRY_STATEMENT
#undef RV_INFO_ENTRY_OPERATOR
#undef RV_INFO_ENTRY_CALL

// The entry of a code-record opcode (statement or operator) or of a
// call-record opcode; null when the number has no meaning there.
constexpr const OpcodeInfo* FindOpcode(int32_t number, bool callRecord = false) {
    for (const OpcodeInfo& info : kOpcodeTable) {
        bool isCall = info.kind == OpcodeClass::CallRecord;
        if (info.number == number && isCall == callRecord) return &info;
    }
    return nullptr;
}

}  // namespace rv::player
