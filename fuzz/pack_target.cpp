// A pack file through the resource store, checked against the packer's own
// reading of the directory: every entry the packer lists is found by the
// store with the same size, and read with the same bytes when its data lies
// inside the file.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "platform/heap.h"
#include "player/resource_store.h"
#include "tools/gremble/pack_file.h"

namespace rv::fuzz {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// The buffer holds the entry's bytes and zeros behind them, and is as large
// as the store's rule says: a power of two of at least 1024 and the size.
void CheckRead(const void* got, const uint8_t* expected, uint32_t size) {
    std::size_t capacity = platform::HeapSize(const_cast<void*>(got));
    Require(capacity >= 1024 && capacity >= size && (capacity & (capacity - 1)) == 0, "a read buffer has the wrong size");
    const uint8_t* bytes = static_cast<const uint8_t*>(got);
    Require(size == 0 || std::memcmp(bytes, expected, size) == 0, "the store read other bytes than the entry's");
    for (std::size_t i = size; i < capacity; ++i) Require(bytes[i] == 0, "a read left old bytes behind the data");
}

}  // namespace

void RunPack(const uint8_t* data, std::size_t size) {
    WriteInput("a.rvp", data, size);
    std::vector<gremble::PackEntry> entries;
    uint64_t fileSize = 0;
    std::vector<std::string> problems;
    std::string error;
    gremble::ReadPack("a.rvp", &entries, &fileSize, &problems, &error);

    player::ResourceStore store;
    store.MountPacks();
    void* buffer = nullptr;
    std::set<std::string> seen;
    for (const gremble::PackEntry& entry : entries) {
        // The first entry of a name (ignoring ASCII case) is the one found.
        bool first = seen.insert(Lower(entry.name)).second;
        uint32_t found = store.GetResourceSize(Upper(entry.name).c_str()), read = 0;
        void* got = store.ReadResourceSized(entry.name.c_str(), &buffer, &read);
        void* shared = store.ReadResourceShared(Lower(entry.name).c_str());
        if (!first) continue;
        Require(found == entry.size, "the store and the packer disagree on an entry's size");
        Require((got != nullptr) == entry.inFile && (shared != nullptr) == entry.inFile,
                "the store reads an entry the packer finds outside the file, or fails one inside");
        if (!entry.inFile) continue;
        Require(read == entry.size, "a read gave another length than the entry's");
        CheckRead(got, data + entry.offset, entry.size);
        CheckRead(shared, data + entry.offset, entry.size);
    }
    // No pack name is this long: the store looks in the dat folder, finds
    // nothing and leaves the caller's buffer alone.
    void* before = buffer;
    Require(!store.ReadResource("a name longer than any pack entry.csv", &buffer) && buffer == before,
            "a missing name changed the caller's buffer");
    platform::HeapFree(buffer);
}

}  // namespace rv::fuzz
