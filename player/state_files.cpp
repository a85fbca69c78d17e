#include "player/state_files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/heap.h"
#include "player/object_binding.h"
#include "player/opcodes.h"
#include "player/script_image.h"

namespace rv::player {

namespace {

constexpr uint32_t kEndMarker = 0xFFFFFFFFu;
constexpr int32_t kSlotWords = int32_t(ScriptImage::kObjectSlotWords);
constexpr std::size_t kShortEntryBytes = 16;   // an integer or float entry
constexpr std::size_t kLongEntryBytes = 268;   // a string or block entry
constexpr std::size_t kFirstObjectBuffer = 1024;

uint32_t WordAt(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The words of the variable block a StateFile holds: header word 1, but never
// more than the variable area has.
uint32_t BlockWords(const ScriptImage& image) {
    uint32_t words = image.VariableWords();
    uint32_t available = uint32_t(image.VariableAreaSize() / 4);
    return words < available ? words : available;
}

// The raw block is as long as header word 3 says, even when that runs past the
// variable area (it never runs past the body); reading it back writes only
// inside the variable area.
void SaveRawBlock(const std::string& path, ScriptImage& image) {
    std::size_t start = std::size_t(image.VariableArea() - image.Body());
    std::size_t bytes = std::min<std::size_t>(image.VariableOffset(), image.BodySize() - start);
    platform::ReplacingFileWriter out(path);
    out.Write(image.VariableArea(), bytes);
    out.Commit();
}

void LoadRawBlock(const std::string& path, ScriptImage& image) {
    platform::File in;
    if (!in.OpenRead(path)) return;
    std::size_t bytes = std::min<std::size_t>(image.VariableOffset(), image.VariableAreaSize());
    in.ReadAt(0, image.VariableArea(), bytes);
}

void SaveState(const std::string& path, ScriptImage& image, ObjectBinding& objects) {
    platform::ReplacingFileWriter out(path);
    if (!out.IsOpen()) return;
    uint32_t words = BlockWords(image);
    out.Write(&words, 4);
    out.Write(image.VariableArea(), std::size_t(words) * 4);
    for (int32_t slot = 0; slot + kSlotWords <= image.ObjectSlotCount() * kSlotWords; slot += kSlotWords) {
        ScriptObject* object = objects.ObjectAt(slot);
        if (!object) continue;
        void* data = nullptr;
        int32_t size = 0;
        object->GetSaveData(&data, &size);
        if (!data || size <= 0) continue;
        int32_t id = object->ObjectId;
        out.Write(&id, 4);
        out.Write(&size, 4);
        out.Write(data, std::size_t(size));
    }
    out.Write(&kEndMarker, 4);
    out.Commit();
}

// Restores the variables whose flag bit 0 is set, entry by entry.
void LoadFlagged(const std::string& path, ScriptImage& image) {
    platform::File in;
    if (!in.OpenRead(path)) return;
    uint32_t stored = 0;
    if (in.Read(&stored, 4) != 4) return;
    uint8_t* area = image.VariableArea();
    const uint64_t limit = std::min<uint64_t>(stored, image.VariableAreaSize() / 4);
    uint8_t entry[kLongEntryBytes];
    // Every word is read only once the entry it belongs to is known to lie
    // inside the area: first the type word, then the whole entry.
    for (uint64_t word = 0; word + 2 <= limit;) {
        uint8_t* at = area + word * 4;
        int32_t type = int32_t(WordAt(at + 4));
        bool isShort = type == variable::Integer || type == variable::Float;
        uint64_t words = isShort ? variable::kShortWords : variable::kLongWords;
        if (word + words > limit) break;
        std::size_t bytes = isShort ? kShortEntryBytes : kLongEntryBytes;
        if (in.Read(entry, bytes) != bytes) break;
        if (WordAt(at + 8) & 1u) std::memcpy(at + 12, entry + 12, bytes - 12);
        word += words;
    }
}

void LoadBlock(const std::string& path, ScriptImage& image) {
    platform::File in;
    if (!in.OpenRead(path)) return;
    uint32_t stored = 0;
    if (in.Read(&stored, 4) != 4) return;
    std::size_t bytes = std::min<uint64_t>(uint64_t(stored) * 4, image.VariableAreaSize());
    in.Read(image.VariableArea(), bytes);
}

// Merges object records into the live objects by ObjectId, in slot order.
void LoadObjects(const std::string& path, ScriptImage& image, ObjectBinding& objects) {
    platform::File in;
    if (!in.OpenRead(path)) return;
    const int64_t fileSize = in.Size();
    uint32_t stored = 0;
    if (in.Read(&stored, 4) != 4 || !in.Skip(int64_t(stored) * 4)) return;
    int64_t position = 4 + int64_t(stored) * 4;
    void* buffer = platform::HeapAlloc(kFirstObjectBuffer);
    if (!buffer) return;
    const int32_t words = image.ObjectSlotCount() * kSlotWords;
    int32_t slot = 0;
    for (;;) {
        uint32_t id = 0, size = 0;
        if (in.Read(&id, 4) != 4 || id == kEndMarker || in.Read(&size, 4) != 4) break;
        position += 8;
        // A record cannot be larger than what is left of the file.
        if (int64_t(size) > fileSize - position) break;
        bool consumed = false;
        while (!consumed && slot + kSlotWords <= words) {
            ScriptObject* object = objects.ObjectAt(slot);
            if (!object) {
                slot += kSlotWords;
                continue;
            }
            uint32_t objectId = uint32_t(object->ObjectId);
            if (id == objectId) {
                if (platform::HeapSize(buffer) < size) {
                    void* grown = platform::HeapReAlloc(buffer, size);
                    if (!grown) break;
                    buffer = grown;
                }
                if (in.Read(buffer, size) != size) break;
                object->SetSaveData(buffer, int32_t(size));
                slot += kSlotWords;
                consumed = true;
            } else if (id < objectId) {
                // The object this record belonged to is gone.
                in.Skip(size);
                consumed = true;
            } else {
                slot += kSlotWords;
            }
        }
        if (!consumed) break;
        position += size;
    }
    platform::HeapFree(buffer);
}

}  // namespace

void RunStateFileStatement(int32_t opcode, const char* file, ScriptImage& image, ObjectBinding& objects) {
    std::string path;
    if (!file || !platform::ResolveGamePath(file, &path)) return;
    // Scripts never overwrite the program itself.
    const bool writes = opcode == op::SaveVariables || opcode == op::SaveState;
    if (writes && platform::IsProgramFile(path)) return;
    switch (opcode) {
        case op::SaveVariables: SaveRawBlock(path, image); break;
        case op::LoadVariables: LoadRawBlock(path, image); break;
        case op::SaveState: SaveState(path, image, objects); break;
        case op::LoadFlaggedVariables: LoadFlagged(path, image); break;
        case op::LoadVariableBlock: LoadBlock(path, image); break;
        case op::LoadObjectStates: LoadObjects(path, image, objects); break;
        default: break;
    }
}

}  // namespace rv::player
