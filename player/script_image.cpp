/*
 * Turns the bytes of a compiled script into an image with bounded access. LoadScriptImage finds
 * and reads the file; ReadScriptImage copies header and body and checks the section starts before
 * it derives a pointer or length from them. Variables and strings are then served straight from
 * the body, while calls and code are decoded into vectors of records. Code therefore exists twice,
 * and MakeEndRecord has to change both copies.
 */
#include "player/script_image.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/message.h"
#include "player/messages.h"
#include "player/opcodes.h"

namespace rv::player {

// The marker is 1, so an index past the code meets a record that counts as a statement.
const Record ScriptImage::kEndRecord = {1, op::End, operand::Zero, 0, operand::Zero, 0, 0};
const Record ScriptImage::kEndSequenceRecord = {0, call_op::EndSequence, 0, 0, 0, 0, 0};

bool ScriptImage::SetObjectHandle(int32_t offset, uint32_t handle) {
    if (!IsObjectSlot(offset)) return false;
    words_[std::size_t(offset) + 3] = handle;
    return true;
}

uint32_t* ScriptImage::VariableEntry(int32_t offset) {
    uint64_t o = uint32_t(offset);  // a negative offset becomes huge
    uint64_t words = variableBytes_ / 4;
    if (o + variable::kShortWords > words) return nullptr;
    // The type word may be read only now that four words are known to fit. In an area of 70 words
    // a type 102 entry at offset 3 just fits (3 + 67 = 70), while one at offset 4 gives null.
    int32_t type = int32_t(variables_[o + 1]);
    if (o + uint64_t(variable::WordsOf(type)) > words) return nullptr;
    return &variables_[o];
}

const char* ScriptImage::StringConstant(int32_t k, std::size_t* bound) const {
    if (k < 0 || uint64_t(k) * kStringBytes >= stringBytes_) return nullptr;
    // In a section of 300 bytes constant 1 starts at 256 with a bound of 44, and constant 2 gives
    // null.
    std::size_t start = std::size_t(k) * kStringBytes;
    *bound = std::min(kStringBytes, stringBytes_ - start);
    return reinterpret_cast<const char*>(strings_ + start);
}

void ScriptImage::MakeEndRecord(int32_t index) {
    if (uint32_t(index) >= code_.size()) return;
    code_[std::size_t(index)].opcode = op::End;
    int16_t opcode = op::End;
    // The + 2 skips the marker, which keeps its value in both copies.
    std::memcpy(Body() + codeByteOffset_ + std::size_t(index) * sizeof(Record) + 2, &opcode, 2);
}

namespace {

// The four sections that the header places anywhere in the body, in the order
// the compiler lays them out. Each ends where the next one in body order
// begins; sections that start at the same place are ordered as listed, so an
// empty section never swallows the one that shares its start.
enum Section { kVariables, kStrings, kCalls, kCode, kSectionCount };

std::vector<Record> DecodeRecords(const uint8_t* body, std::size_t start, std::size_t end) {
    // Bytes left after the last whole record are dropped: 50 bytes give 2 records.
    std::vector<Record> records((end - start) / sizeof(Record));
    if (!records.empty()) std::memcpy(records.data(), body + start, records.size() * sizeof(Record));
    return records;
}

}  // namespace

LoadStatus ReadScriptImage(const uint8_t* file, std::size_t size, std::unique_ptr<ScriptImage>* out) {
    out->reset();
    if (!file || size < ScriptImage::kHeaderBytes) return LoadStatus::Damaged;
    auto image = std::make_unique<ScriptImage>();
    std::memcpy(image->header_, file, ScriptImage::kHeaderBytes);
    const std::size_t bodySize = size - ScriptImage::kHeaderBytes;
    image->bodySize_ = bodySize;
    // Must not be resized later, since variables_ and strings_ point into this buffer.
    image->words_.assign((bodySize + 3) / 4, 0);
    if (bodySize) std::memcpy(image->words_.data(), file + ScriptImage::kHeaderBytes, bodySize);

    uint64_t start[kSectionCount];
    const int headerIndex[kSectionCount] = {3, 4, 5, 6};
    for (int s = 0; s < kSectionCount; ++s) {
        // Widened before multiplying: in 32 bits a word of 0x40000000 would wrap to 0 and pass the
        // check. A start equal to bodySize passes and gives an empty section.
        start[s] = uint64_t(image->header_[headerIndex[s]]) * 4;
        if (start[s] > bodySize) return LoadStatus::Damaged;
    }
    uint64_t objectBytes = uint64_t(image->header_[0]) * 4;
    if (objectBytes > bodySize) return LoadStatus::Damaged;

    int order[kSectionCount] = {kVariables, kStrings, kCalls, kCode};
    // With variables and strings both at 100 and calls next at 612, variables end at 100 and
    // strings at 612.
    std::stable_sort(order, order + kSectionCount, [&](int a, int b) { return start[a] < start[b]; });
    uint64_t end[kSectionCount];
    for (int i = 0; i < kSectionCount; ++i)
        end[order[i]] = i + 1 < kSectionCount ? start[order[i + 1]] : bodySize;

    // The object region starts the body; it never reaches into a section.
    image->objectRegionWords_ = std::min(objectBytes, start[order[0]]) / 4;

    uint8_t* body = image->Body();
    image->variables_ = reinterpret_cast<uint32_t*>(body + start[kVariables]);
    image->variableBytes_ = std::size_t(end[kVariables] - start[kVariables]);
    image->strings_ = body + start[kStrings];
    image->stringBytes_ = std::size_t(end[kStrings] - start[kStrings]);
    image->calls_ = DecodeRecords(body, std::size_t(start[kCalls]), std::size_t(end[kCalls]));
    image->code_ = DecodeRecords(body, std::size_t(start[kCode]), std::size_t(end[kCode]));
    image->codeByteOffset_ = std::size_t(start[kCode]);
    *out = std::move(image);
    return LoadStatus::Loaded;
}

LoadStatus LoadScriptImage(const std::string& path, std::unique_ptr<ScriptImage>* out) {
    out->reset();
    std::string resolved;
    // An unresolved name is tried as given, so the read below decides whether the file is Missing.
    if (!platform::ResolveProgramPath(path, &resolved)) resolved = path;
    std::vector<uint8_t> data;
    if (!platform::ReadWholeFile(resolved, &data)) return LoadStatus::Missing;
    LoadStatus status = ReadScriptImage(data.data(), data.size(), out);
    if (status == LoadStatus::Damaged) platform::ShowMessage("スクリプトファイルが壊れています", kErrorCaption);
    return status;
}

}  // namespace rv::player
