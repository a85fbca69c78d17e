// The compiled script in memory: the program (code records), its constants and
// its global state (object slots and variables, changed in place while the
// script runs). The file is a 28-byte header of seven words followed by the
// body; the header gives section starts in words from the start of the body.
//
// The image is checked once when it is loaded: every section lies inside the
// body, and each section ends where the next one (in body order) begins, so no
// two sections overlap. Every accessor below is bounded by its section: an
// index or offset outside it answers "nothing" (null, 0, an end record for
// code, an end-of-sequence record for calls) and never reaches outside the
// image. Pointers handed out stay valid for the image's lifetime.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv::player {

static_assert(std::endian::native == std::endian::little, "records are read in place as little-endian words");

// One 24-byte record of the call-sequence or code section, exactly as stored.
struct Record {
    int16_t marker;  // nonzero: executed as a statement; 0: reached only through operands
    int16_t opcode;
    int32_t aKind;
    int32_t aValue;
    int32_t bKind;
    int32_t bValue;
    int32_t extra;  // the ObjectId in a create record
};
static_assert(sizeof(Record) == 24, "records are 24 bytes");

// The compiled script of a game, in its folder.
inline constexpr const char* kScriptFile = "Sorce.rvs";

enum class LoadStatus { Loaded, Missing, Damaged };

class ScriptImage {
public:
    static constexpr std::size_t kHeaderBytes = 28;
    static constexpr std::size_t kStringBytes = 256;
    static constexpr std::size_t kObjectSlotWords = 4;

    // Header words 0 to 6, as stored (unsigned, unchecked).
    uint32_t HeaderWord(int index) const { return index >= 0 && index < 7 ? header_[index] : 0; }
    uint32_t ObjectWords() const { return header_[0]; }
    // Length of the variable block a state file holds; not checked against
    // the variable area (a valid script may leave it 0).
    uint32_t VariableWords() const { return header_[1]; }
    // Word offset of the variable area, also the byte count of the raw
    // variable block.
    uint32_t VariableOffset() const { return header_[3]; }

    // The whole body, bytes after the header.
    uint8_t* Body() { return reinterpret_cast<uint8_t*>(words_.data()); }
    const uint8_t* Body() const { return reinterpret_cast<const uint8_t*>(words_.data()); }
    std::size_t BodySize() const { return bodySize_; }

    // Object region: slots of four words from the start of the body. A slot is
    // named by the word offset of its first word; the offset is a slot only
    // when it is a multiple of 4 and the whole slot lies inside the region.
    int32_t ObjectSlotCount() const { return int32_t(objectRegionWords_ / kObjectSlotWords); }
    bool IsObjectSlot(int32_t offset) const {
        return offset >= 0 && offset % int32_t(kObjectSlotWords) == 0 &&
               uint64_t(offset) + kObjectSlotWords <= objectRegionWords_;
    }
    // Word 3 of the slot: the handle of its live object (0 = none); 0 when the
    // offset names no slot.
    uint32_t ObjectHandle(int32_t offset) const { return IsObjectSlot(offset) ? words_[std::size_t(offset) + 3] : 0; }
    // False (and nothing written) when the offset names no slot.
    bool SetObjectHandle(int32_t offset, uint32_t handle);
    // The four words of a slot, or null.
    uint32_t* ObjectSlot(int32_t offset) { return IsObjectSlot(offset) ? &words_[std::size_t(offset)] : nullptr; }

    // Variable area: from the variable offset to the next section start.
    uint8_t* VariableArea() { return reinterpret_cast<uint8_t*>(variables_); }
    std::size_t VariableAreaSize() const { return variableBytes_; }
    uint32_t* VariableWordsData() { return variables_; }
    uint32_t VariableAreaWords() const { return uint32_t(variableBytes_ / 4); }
    // The entry at a variable word offset when its type word and its whole
    // entry (4 words for types 100 and 101, 67 for 102 and 103, 4 for any
    // other type) lie inside the area; null otherwise.
    uint32_t* VariableEntry(int32_t offset);

    // String constant k: its text, zero-terminated within `*bound` bytes or
    // running to the bound (the bound is 256, less when the section ends
    // first). Null when k names no constant.
    const char* StringConstant(int32_t k, std::size_t* bound) const;
    int32_t StringConstantCount() const { return int32_t((stringBytes_ + kStringBytes - 1) / kStringBytes); }

    // Records by index. Out of range: an end record (opcode 12) for code, an
    // end-of-sequence record (opcode 7) for calls.
    int32_t CodeCount() const { return int32_t(code_.size()); }
    const Record& Code(int32_t index) const {
        return uint32_t(index) < code_.size() ? code_[std::size_t(index)] : kEndRecord;
    }
    const Record* CodeRecords() const { return code_.data(); }
    int32_t CallCount() const { return int32_t(calls_.size()); }
    const Record& Call(int32_t index) const {
        return uint32_t(index) < calls_.size() ? calls_[std::size_t(index)] : kEndSequenceRecord;
    }
    // The end-run statement: the record's opcode becomes 12, in the records and
    // in the body. Nothing for an index outside the code.
    void MakeEndRecord(int32_t index);

    static const Record kEndRecord;
    static const Record kEndSequenceRecord;

private:
    friend LoadStatus ReadScriptImage(const uint8_t*, std::size_t, std::unique_ptr<ScriptImage>*);

    uint32_t header_[7] = {};
    std::vector<uint32_t> words_;  // the body, padded to whole words
    std::size_t bodySize_ = 0;
    uint64_t objectRegionWords_ = 0;
    uint32_t* variables_ = nullptr;
    std::size_t variableBytes_ = 0;
    const uint8_t* strings_ = nullptr;
    std::size_t stringBytes_ = 0;
    std::size_t codeByteOffset_ = 0;
    // Decoded copies of the call and code sections; the body keeps the same
    // bytes. Only MakeEndRecord changes a record, and it changes both.
    std::vector<Record> calls_;
    std::vector<Record> code_;
};

// Reads an image from the bytes of a whole file. Damaged: shorter than the
// header, or a section (or the object region) that does not lie inside the
// body. Shows no message.
LoadStatus ReadScriptImage(const uint8_t* file, std::size_t size, std::unique_ptr<ScriptImage>* out);

// Loads a script file from the working folder (a relative name is matched as
// every game file is, ignoring ASCII case when the exact name is absent).
// Missing: the file cannot be opened; the caller ends the run without a
// message. Damaged: this function has already shown "スクリプトファイルが壊れています"
// captioned "エラー報告"; the caller ends the run.
LoadStatus LoadScriptImage(const std::string& path, std::unique_ptr<ScriptImage>* out);

}  // namespace rv::player
