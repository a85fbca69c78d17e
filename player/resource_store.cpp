/*
 * Finds game data by name and reads it into heap buffers. MountPacks builds one index over the
 * directories of the packs; lookups try that index first and turn to the dat folder only when the
 * name is not in it. The read calls all end in ReadResourceSized, which sizes and clears the
 * buffer before filling it. Names are lower-cased both when indexed and when looked up. Packs stay
 * open in packs_, since entries refer to them by position.
 */
#include "player/resource_store.h"

#include <cstring>

#include "contract/pack_format.h"
#include "platform/heap.h"
#include "platform/message.h"

namespace rv::player {

namespace {

using pack_format::kNameField;
constexpr std::size_t kPackHeader = pack_format::kHeaderBytes;
constexpr std::size_t kEntrySize = pack_format::kEntryBytes;
constexpr std::size_t kMinimumBuffer = 1024;

// Puts the bytes together lowest first, whatever the alignment or the machine's byte order: 10 27
// 00 00 in hex gives 0x2710, that is 10000.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Changes A to Z only and leaves other bytes alone, so the keys do not depend on the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

// Sizes start at 1024 and double: 0 and 1024 give 1024, 1500 gives 2048.
std::size_t PowerOfTwoAtLeast(std::size_t n) {
    std::size_t size = kMinimumBuffer;
    while (size < n) size *= 2;
    return size;
}

// Makes *buffer at least `need` bytes and clears it; false (with the memory
// message) when it cannot be grown.
bool PrepareBuffer(void** buffer, std::size_t need) {
    if (!*buffer) {
        *buffer = platform::HeapAlloc(need);
        return *buffer != nullptr;
    }
    if (platform::HeapSize(*buffer) < need) {
        // *buffer changes only when growing succeeds, so the caller keeps its old block after a
        // failure; the second size test then reports it.
        if (void* grown = platform::HeapReAlloc(*buffer, need)) *buffer = grown;
    }
    if (platform::HeapSize(*buffer) < need) {
        platform::ShowMessage("十分なメモリの確保に失敗しました", nullptr);
        return false;
    }
    // Clears the whole block, not just the bytes needed, so nothing of a longer earlier read stays
    // behind the new data.
    std::memset(*buffer, 0, platform::HeapSize(*buffer));
    return true;
}

}  // namespace

ResourceStore::~ResourceStore() { platform::HeapFree(shared_); }

void ResourceStore::MountPacks() {
    std::vector<platform::FolderEntry> listing;
    if (!platform::ListFolder(".", &listing)) return;
    for (const platform::FolderEntry& e : listing) {
        if (e.isFolder || !platform::EndsWithIgnoringCase(e.name, ".rvp")) continue;
        platform::File pack;
        if (!pack.OpenRead(e.name)) continue;
        int64_t fileSize = pack.Size();
        uint8_t header[kPackHeader];
        uint32_t count = 0;
        if (pack.ReadAt(0, header, kPackHeader) == int64_t(kPackHeader)) count = ReadU32(header + pack_format::kCountOffset);
        // A count that runs past the end of the file finds only the entries
        // that are really there.
        uint64_t present = fileSize > int64_t(kPackHeader) ? uint64_t(fileSize - int64_t(kPackHeader)) / kEntrySize : 0;
        if (count > present) count = uint32_t(present);
        std::vector<uint8_t> directory(std::size_t(count) * kEntrySize);
        // A directory that cannot be read in full adds no entries, though its pack is still kept.
        if (count && pack.ReadAt(kPackHeader, directory.data(), directory.size()) != int64_t(directory.size())) count = 0;
        // The position this pack gets at the push_back below; nothing between may add to or skip
        // packs_.
        uint32_t index = uint32_t(packs_.size());
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* d = directory.data() + std::size_t(i) * kEntrySize;
            // A name that fills its whole field has no terminating zero, so the length is bounded
            // by the field.
            std::string_view name(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), kNameField));
            uint32_t offset = ReadU32(d + kNameField), size = ReadU32(d + kNameField + 4);
            // try_emplace keeps the entry already there, which lets the first pack win. The sum is
            // made in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 and fails the
            // test, where 32 bits would wrap to 0x10.
            entries_.try_emplace(Lower(name), Entry{index, offset, size, uint64_t(offset) + size <= uint64_t(fileSize)});
        }
        packs_.push_back(std::move(pack));
    }
}

const ResourceStore::Entry* ResourceStore::FindInPacks(std::string_view name) const {
    if (entries_.empty()) return nullptr;
    auto it = entries_.find(Lower(name));
    return it == entries_.end() ? nullptr : &it->second;
}

bool ResourceStore::DatPath(const char* name, std::string* path) {
    return platform::ResolveGamePath(std::string("dat\\") + name, path);
}

void* ResourceStore::ReadResource(const char* name, void** buffer) {
    uint32_t size = 0;
    return ReadResourceSized(name, buffer, &size);
}

void* ResourceStore::ReadResourceSized(const char* name, void** buffer, uint32_t* size) {
    *size = 0;
    if (!name || !buffer) return nullptr;
    if (const Entry* entry = FindInPacks(name)) {
        // A name found in a pack is settled there: an entry outside its file fails without a try
        // under dat, and leaves the buffer as it was.
        if (!entry->inFile) return nullptr;
        if (!PrepareBuffer(buffer, PowerOfTwoAtLeast(entry->size))) return nullptr;
        const platform::File& pack = packs_[entry->pack];
        if (pack.ReadAt(entry->offset, *buffer, entry->size) != int64_t(entry->size)) return nullptr;
        *size = entry->size;
        return *buffer;
    }
    std::string path;
    platform::File file;
    if (!DatPath(name, &path) || !file.OpenRead(path)) return nullptr;
    int64_t length = file.Size();
    // The length must fit the 32-bit size that is reported. The buffer request below rounds past
    // it: 1021 bytes ask for 1024, while 1024 bytes ask for 1028 and get 2048.
    if (length < 0 || uint64_t(length) > SIZE_MAX / 2 || uint64_t(length) > UINT32_MAX) return nullptr;
    // Room for at least one zero byte behind the data.
    if (!PrepareBuffer(buffer, PowerOfTwoAtLeast((std::size_t(length) + 4) & ~std::size_t(3)))) return nullptr;
    if (file.ReadAt(0, *buffer, std::size_t(length)) != length) return nullptr;
    *size = uint32_t(length);
    return *buffer;
}

void* ResourceStore::ReadResourceShared(const char* name) { return ReadResource(name, &shared_); }

uint32_t ResourceStore::GetResourceSize(const char* name) {
    if (!name) return 0;
    // This is the size the directory states, given even for an entry whose data lies outside the
    // pack and cannot be read.
    if (const Entry* entry = FindInPacks(name)) return entry->size;
    std::string path;
    platform::File file;
    if (!DatPath(name, &path) || !file.OpenRead(path)) return 0;
    int64_t size = file.Size();
    return size < 0 ? 0 : uint32_t(size);
}

}  // namespace rv::player
