/*
 * Collects the parts of a script in separate vectors and joins them into one file image. Adding a
 * part returns its offset or index, which later records embed as an operand, so whatever a record
 * refers to is added before it. ComputeLayout turns the collected sizes into word offsets, and
 * Build copies each section to its place. Both leave the builder unchanged, so it can be built
 * again after more has been added.
 */
#include "tools/script_builder/script_builder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace rv::script {

using namespace player;

// Carries the float's bit pattern, not a converted number: 1.0f is stored as 0x3F800000.
Operand Flt(float f) { return {operand::Float, std::bit_cast<int32_t>(f)}; }

int32_t ScriptBuilder::AddObjectSlot() { return AddObjectArray(1); }

int32_t ScriptBuilder::AddObjectArray(int32_t count) {
    int32_t first = int32_t(objectWords_);
    objectWords_ += uint32_t(count) * ScriptImage::kObjectSlotWords;
    return first;
}

Operand ScriptBuilder::ObjectArray(int32_t firstSlot, int32_t count) {
    int32_t record = Emit(kDataRecord, {operand::Object, firstSlot}, {operand::Integer, count}, 0);
    return {operand::ObjectArray, record};
}

// A second call for the same slot replaces the first. The slot is checked against the object
// region only in Build.
void ScriptBuilder::SetObjectSlotWords(int32_t slot, uint32_t word1, uint32_t word2) {
    slotWords_[slot] = {word1, word2};
}

// Appends one entry: a zero word, the type, the flags, then the value. The type decides the
// entry's length, and `valueBytes` has to fit in what follows the three leading words; the unused
// rest stays zero.
Variable ScriptBuilder::AddEntry(int32_t type, uint32_t flags, const void* value, std::size_t valueBytes) {
    Variable v;
    v.offset = int32_t(variables_.size());
    v.type = type;
    std::size_t words = std::size_t(variable::WordsOf(type));
    variables_.resize(variables_.size() + words, 0);
    // Taken after the resize, which may move the vector's storage.
    uint32_t* entry = &variables_[std::size_t(v.offset)];
    entry[0] = 0;
    entry[1] = uint32_t(type);
    entry[2] = flags;
    if (value) std::memcpy(entry + 3, value, valueBytes);
    return v;
}

Variable ScriptBuilder::AddInteger(int32_t initial, uint32_t flags) {
    return AddEntry(variable::Integer, flags, &initial, 4);
}

Variable ScriptBuilder::AddFloat(float initial, uint32_t flags) { return AddEntry(variable::Float, flags, &initial, 4); }

Variable ScriptBuilder::AddString(std::string_view initial, uint32_t flags) {
    return AddEntry(variable::String, flags, initial.data(), std::min<std::size_t>(initial.size(), 256));
}

Variable ScriptBuilder::AddBlock(const void* bytes256, uint32_t flags) {
    return AddEntry(variable::Block, flags, bytes256, bytes256 ? 256 : 0);
}

// The entries are appended back to back, which Variable::ElementOffset relies on; the result
// describes the first.
Variable ScriptBuilder::AddArray(int32_t type, int32_t count, uint32_t flags) {
    Variable first = AddEntry(type, flags, nullptr, 0);
    for (int32_t i = 1; i < count; ++i) AddEntry(type, flags, nullptr, 0);
    first.count = count;
    return first;
}

// An offset outside the variable area throws, as at() checks it.
void ScriptBuilder::SetVariableWord(int32_t offset, uint32_t word) { variables_.at(std::size_t(offset)) = word; }

int32_t ScriptBuilder::AddVariableWords(int32_t count) {
    int32_t first = int32_t(variables_.size());
    variables_.resize(variables_.size() + std::size_t(count), 0);
    return first;
}

// The operator depends on the entry length of the array's type, not on the type itself.
Operand ScriptBuilder::Element(const Variable& array, Operand index) {
    int16_t opcode = variable::WordsOf(array.type) == variable::kLongWords ? op::TextElement : op::Element;
    int32_t record = Emit(opcode, array.operand(), index, 0);
    return {operand::ComputedVariable, record};
}

int32_t ScriptBuilder::AddStringConstant(std::string_view text) {
    strings_.emplace_back(text.substr(0, ScriptImage::kStringBytes));
    return int32_t(strings_.size() - 1);
}

// Looks up the full text, although the stored constant may be cut, so two texts that differ only
// after the limit get separate constants. Constants added directly through AddStringConstant are
// not found here.
Operand ScriptBuilder::Str(std::string_view text) {
    auto it = interned_.find(text);
    if (it == interned_.end()) it = interned_.emplace(std::string(text), AddStringConstant(text)).first;
    return {operand::String, it->second};
}

int32_t ScriptBuilder::Emit(int16_t opcode, Operand a, Operand b, int16_t marker, int32_t extra) {
    code_.push_back({marker, opcode, a.kind, a.value, b.kind, b.value, extra});
    return int32_t(code_.size() - 1);
}

// The record is emitted at once, so it comes before the statement using it: if Set's assignment
// becomes record 5, its Evaluate statement is record 6 and refers to 5.
Operand ScriptBuilder::Expr(int16_t opcode, Operand a, Operand b) {
    return {operand::Record, Emit(opcode, a, b, 0)};
}

int32_t ScriptBuilder::AddCallRecord(int16_t opcode, int32_t w4, int32_t w8, int32_t w12, int32_t w16, int32_t w20) {
    calls_.push_back({0, opcode, w4, w8, w12, w16, w20});
    return int32_t(calls_.size() - 1);
}

// The first argument has its own opcode, which marks where a list begins; an empty list adds
// nothing.
void ScriptBuilder::AddArguments(std::initializer_list<Operand> args) {
    bool first = true;
    for (const Operand& a : args) {
        AddCallRecord(first ? call_op::FirstArgument : call_op::NextArgument, a.kind, a.value);
        first = false;
    }
}

Operand ScriptBuilder::MethodCall(int32_t slot, int32_t methodId, std::initializer_list<Operand> args,
                                  int32_t indexRecord) {
    // Noted before the arguments are added, so the operand names the first record of the sequence.
    // With two arguments from record 7 on, 7 and 8 hold them, 9 is the call, 10 the end, and the
    // operand is 7. A nested call passed as an argument has already added its whole sequence by
    // now, so the two do not mix.
    int32_t start = CallCount();
    AddArguments(args);
    AddCallRecord(call_op::MethodCall, methodId, slot, indexRecord, args.size() ? 1 : 0);
    AddCallRecord(call_op::EndSequence);
    return {operand::CallSequence, start};
}

Operand ScriptBuilder::Create(int32_t slot, int32_t plugin, int32_t classId, int32_t objectId,
                              std::initializer_list<Operand> args) {
    int32_t start = CallCount();
    AddArguments(args);
    // The fifth value tells whether argument records precede the call, as the fourth does in
    // MethodCall; both land in the same word of the record.
    AddCallRecord(call_op::Create, plugin, classId, slot, args.size() ? 1 : 0, objectId);
    AddCallRecord(call_op::EndSequence);
    return {operand::CallSequence, start};
}

// All offsets count 4-byte words from the start of the body, without the file header.
Layout ScriptBuilder::ComputeLayout() const {
    Layout l{};
    std::size_t codeRecords = code_.size();
    // The same test as in Build, so that room is reserved for the end record exactly when one is
    // appended.
    if (appendEnd_ && (code_.empty() || code_.back().opcode != op::End)) ++codeRecords;
    l.objectWords = objectWords_;
    // The override changes only the number in the header; the space reserved below still covers
    // all variables.
    l.variableWords = hasVariableWordsOverride_ ? variableWordsOverride_ : uint32_t(variables_.size());
    const uint32_t variableAreaWords = std::max(uint32_t(variables_.size()), paddedVariableWords_);
    const uint32_t stringWords = uint32_t(strings_.size() * ScriptImage::kStringBytes / 4);
    const uint32_t callWords = uint32_t(calls_.size() * sizeof(Record) / 4);
    const uint32_t codeWords = uint32_t(codeRecords * sizeof(Record) / 4);
    if (variablesLast_) {
        l.stringOffset = objectWords_;
        l.callOffset = l.stringOffset + stringWords;
        l.codeOffset = l.callOffset + callWords;
        // A larger minimum leaves a gap between the code and the variables, which stays zero in
        // the file.
        l.variableOffset = std::max(l.codeOffset + codeWords, minimumVariableOffset_);
        l.bodyWords = l.variableOffset + variableAreaWords;
        return l;
    }
    l.variableOffset = std::max(objectWords_, minimumVariableOffset_);
    l.stringOffset = l.variableOffset + variableAreaWords;
    l.callOffset = l.stringOffset + stringWords;
    l.codeOffset = l.callOffset + callWords;
    l.bodyWords = l.codeOffset + codeWords;
    return l;
}

std::vector<uint8_t> ScriptBuilder::Build() const {
    const Layout l = ComputeLayout();
    // Zero-filled, so gaps, padding and the tails of short strings need no writing of their own.
    std::vector<uint8_t> file(ScriptImage::kHeaderBytes + std::size_t(l.bodyWords) * 4, 0);
    const uint32_t header[7] = {l.objectWords, l.variableWords, reserved_, l.variableOffset,
                                l.stringOffset, l.callOffset,  l.codeOffset};
    std::memcpy(file.data(), header, sizeof header);
    uint8_t* body = file.data() + ScriptImage::kHeaderBytes;
    for (const auto& [slot, words] : slotWords_) {
        // Slots that do not lie wholly inside the object region are left out without an error. The
        // sign is tested first because the cast would turn a negative slot into a large number.
        if (slot < 0 || uint32_t(slot) + ScriptImage::kObjectSlotWords > l.objectWords) continue;
        const uint32_t slotWords[3] = {1, words.first, words.second};
        std::memcpy(body + std::size_t(slot) * 4, slotWords, sizeof slotWords);
    }
    if (!variables_.empty())
        std::memcpy(body + std::size_t(l.variableOffset) * 4, variables_.data(), variables_.size() * 4);
    for (std::size_t k = 0; k < strings_.size(); ++k)
        std::memcpy(body + std::size_t(l.stringOffset) * 4 + k * ScriptImage::kStringBytes, strings_[k].data(),
                    strings_[k].size());
    if (!calls_.empty())
        std::memcpy(body + std::size_t(l.callOffset) * 4, calls_.data(), calls_.size() * sizeof(Record));
    // The end record goes into a copy, so code added after a Build still follows the caller's last
    // record.
    std::vector<Record> code = code_;
    if (appendEnd_ && (code.empty() || code.back().opcode != op::End))
        code.push_back({1, op::End, operand::Zero, 0, operand::Zero, 0, 0});
    if (!code.empty()) std::memcpy(body + std::size_t(l.codeOffset) * 4, code.data(), code.size() * sizeof(Record));
    return file;
}

bool ScriptBuilder::WriteFile(const std::string& path) const {
    std::vector<uint8_t> data = Build();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, since buffered data may fail to be written only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace rv::script
