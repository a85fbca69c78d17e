// Builds compiled script files in memory: object slots and arrays, variables
// of the four types with their flag words (and arrays of them), string
// constants, call-sequence records and code records. Everything is named by
// what the builder hands back (a slot offset, a Variable, an Operand, a record
// index), so no caller counts words or bytes.
//
// The body is laid out as: object region, variable area, string constants,
// call-sequence records, code records (or, with SetVariablesLast, the
// variable area behind the code, where a read past its end leaves the body).
// The variable offset is the end of the
// object region unless SetMinimumVariableOffset asks for more; header word 1
// is the length of the variable area unless SetVariableWords overrides it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/opcodes.h"
#include "player/script_image.h"

namespace rv::script {

using player::Record;

struct Operand {
    int32_t kind = player::operand::Zero;
    int32_t value = 0;
};

inline Operand Int(int32_t n) { return {player::operand::Integer, n}; }
Operand Flt(float f);
inline Operand Zero() { return {player::operand::Zero, 0}; }

struct Variable {
    int32_t offset = 0;  // word offset of the first entry in the variable area
    int32_t type = 0;    // 100..103
    int32_t count = 1;   // entries (1 for a plain variable)
    Operand operand() const { return {player::operand::Variable, offset}; }
    // Word offset of element i.
    int32_t ElementOffset(int32_t i) const { return offset + i * player::variable::WordsOf(type); }
};

struct Layout {
    uint32_t objectWords, variableWords, variableOffset, stringOffset, callOffset, codeOffset;
    uint32_t bodyWords;
};

class ScriptBuilder {
public:
    // Object region. Slot offsets are word offsets from the start of the body.
    int32_t AddObjectSlot();
    int32_t AddObjectArray(int32_t count);
    static Operand Object(int32_t slot) { return {player::operand::Object, slot}; }
    // A marker-0 record naming `count` slots from `firstSlot`, as operand kind 8.
    Operand ObjectArray(int32_t firstSlot, int32_t count);
    // Stores a slot's words: word 0 becomes 1 (the slot mark), words 1 and 2
    // the given values, which the player does not read (the compiler keeps
    // the plug-in position and class id there). Slots left alone stay zero.
    void SetObjectSlotWords(int32_t slot, uint32_t word1, uint32_t word2);

    // Variables; `flags` is the entry's flag word (bit 0: restored by the
    // partial state reader).
    Variable AddInteger(int32_t initial = 0, uint32_t flags = 0);
    Variable AddFloat(float initial = 0.0f, uint32_t flags = 0);
    // At most 256 bytes of `initial` are stored (256 leaves no terminator).
    Variable AddString(std::string_view initial = {}, uint32_t flags = 0);
    Variable AddBlock(const void* bytes256 = nullptr, uint32_t flags = 0);
    // `count` equal entries of `type`, each zero-valued.
    Variable AddArray(int32_t type, int32_t count, uint32_t flags = 0);
    // Entry words, for tests that store unusual values (an unknown type word).
    void SetVariableWord(int32_t offset, uint32_t word);
    // Zero words appended to the variable area (a tail too short for an
    // entry); returns the offset of the first.
    int32_t AddVariableWords(int32_t count);
    static Operand Var(const Variable& v) { return v.operand(); }
    // An index record for element `index` of an array, as a computed
    // variable (kind 9). Short arrays use operator 190, string and block
    // arrays 191.
    Operand Element(const Variable& array, Operand index);

    // String constants: AddStringConstant always adds a record (at most 256
    // bytes stored); Str reuses the constant of an equal text.
    int32_t AddStringConstant(std::string_view text);
    Operand Str(std::string_view text);
    int32_t StringConstantCount() const { return int32_t(strings_.size()); }

    // Code records, in order; each returns the record index.
    int32_t Emit(int16_t opcode, Operand a = {}, Operand b = {}, int16_t marker = 1, int32_t extra = 0);
    int32_t Statement(int16_t opcode, Operand a = {}, Operand b = {}) { return Emit(opcode, a, b, 1); }
    // A marker-0 record, used through an operand of kind 4.
    Operand Expr(int16_t opcode, Operand a = {}, Operand b = {});
    Record& CodeRecord(int32_t index) { return code_.at(std::size_t(index)); }
    int32_t CodeCount() const { return int32_t(code_.size()); }

    // Statements.
    int32_t Wait(Operand frames) { return Statement(player::op::Wait, frames); }
    int32_t Stop() { return Statement(player::op::Stop); }
    int32_t Do(Operand expression) { return Statement(player::op::Evaluate, expression); }
    int32_t Delete(Operand objects) { return Statement(player::op::Delete, objects); }
    int32_t End() { return Statement(player::op::End); }
    int32_t If(Operand condition) { return Statement(player::op::If, condition); }
    int32_t ElseIf(Operand condition) { return Statement(player::op::ElseIf, condition); }
    int32_t Else() { return Statement(player::op::Else); }
    int32_t EndIf() { return Statement(player::op::EndIf); }
    int32_t LoopTest(Operand condition) { return Statement(player::op::LoopTest, condition); }
    int32_t Label(std::string_view name) { return Statement(player::op::Label, Str(name)); }
    int32_t Gosub(std::string_view name) { return Statement(player::op::Gosub, Str(name)); }
    int32_t Goto(std::string_view name) { return Statement(player::op::Goto, Str(name)); }
    int32_t Return() { return Statement(player::op::Return); }
    int32_t LoopStart() { return Statement(player::op::LoopStart); }
    int32_t LoopAgain() { return Statement(player::op::LoopAgain); }
    int32_t LoopEnd() { return Statement(player::op::LoopEnd); }
    int32_t FramePeriod(Operand period) { return Statement(player::op::FramePeriod, period); }
    int32_t EndRun() { return Statement(player::op::EndRun); }
    int32_t Send(Operand value) { return Statement(player::op::Send, value); }
    // target = value and target += value as statements.
    int32_t Set(Operand target, Operand value) { return Do(Expr(player::op::Assign, target, value)); }
    int32_t AddTo(Operand target, Operand value) { return Do(Expr(player::op::AddTo, target, value)); }

    // Call-sequence records. MethodCall and Create add a whole sequence (its
    // argument records, the call and the end record) and return it as an
    // operand of kind 5. `indexRecord` is a code record whose value is the
    // slot offset of an object-array element (-1: use `slot`).
    int32_t AddCallRecord(int16_t opcode, int32_t w4 = 0, int32_t w8 = 0, int32_t w12 = 0, int32_t w16 = 0,
                          int32_t w20 = 0);
    Operand MethodCall(int32_t slot, int32_t methodId, std::initializer_list<Operand> args = {},
                       int32_t indexRecord = -1);
    Operand Create(int32_t slot, int32_t plugin, int32_t classId, int32_t objectId,
                   std::initializer_list<Operand> args = {});
    int32_t CallCount() const { return int32_t(calls_.size()); }

    // Layout choices.
    void SetVariableWords(uint32_t words) {
        variableWordsOverride_ = words;
        hasVariableWordsOverride_ = true;
    }
    void SetReservedWord(uint32_t word) { reserved_ = word; }
    void SetMinimumVariableOffset(uint32_t words) { minimumVariableOffset_ = words; }
    void SetVariablesLast(bool last) { variablesLast_ = last; }
    // Pads the variable area with zero words up to `words` (never shortens
    // it); header word 1 stays the length of the variables themselves.
    void SetVariableAreaWords(uint32_t words) { paddedVariableWords_ = words; }
    // When set (the default), Build adds an end record unless the code already
    // ends with one.
    void SetAppendEnd(bool append) { appendEnd_ = append; }

    Layout ComputeLayout() const;
    std::vector<uint8_t> Build() const;
    bool WriteFile(const std::string& path) const;

private:
    Variable AddEntry(int32_t type, uint32_t flags, const void* value, std::size_t valueBytes);
    void AddArguments(std::initializer_list<Operand> args);

    uint32_t objectWords_ = 0;
    std::map<int32_t, std::pair<uint32_t, uint32_t>> slotWords_;  // slot -> words 1, 2
    std::vector<uint32_t> variables_;
    std::vector<std::string> strings_;  // each at most 256 bytes
    std::map<std::string, int32_t, std::less<>> interned_;
    std::vector<Record> calls_;
    std::vector<Record> code_;
    uint32_t variableWordsOverride_ = 0;
    bool hasVariableWordsOverride_ = false;
    uint32_t reserved_ = 0;
    uint32_t minimumVariableOffset_ = 0;
    bool appendEnd_ = true;
    bool variablesLast_ = false;
    uint32_t paddedVariableWords_ = 0;
};

}  // namespace rv::script
