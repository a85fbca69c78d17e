// Game data read by name: first from the pack files of the game folder, then
// as a plain file under dat. Buffers live on the process-wide heap so that a
// plug-in can keep, grow and free what the store filled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"

namespace rv::player {

class ResourceStore {
public:
    ResourceStore() = default;
    ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    // Opens every *.rvp file of the working folder, in byte order of their
    // file names (so of two packs holding one name, the first by name wins),
    // and reads each directory once.
    void MountPacks();
    // Reads `name` into *buffer (allocated when null, grown when too small,
    // cleared first); the buffer, or null when the name is found nowhere or
    // the read fails. A missing name leaves *buffer unchanged.
    void* ReadResource(const char* name, void** buffer);
    // ReadResource that also gives the length of what it read (0 on failure).
    void* ReadResourceSized(const char* name, void** buffer, uint32_t* size);
    // ReadResource into the store's own buffer, valid until the next call.
    void* ReadResourceShared(const char* name);
    // Directory size of the first pack entry, else the dat file's size, else 0.
    uint32_t GetResourceSize(const char* name);

private:
    struct Entry {
        uint32_t pack;  // index into packs_
        uint32_t offset;
        uint32_t size;
        bool inFile;  // false: the data lies past the end of the pack, reads fail
    };
    const Entry* FindInPacks(std::string_view name) const;
    static bool DatPath(const char* name, std::string* path);

    std::vector<platform::File> packs_;
    // Lower-cased name -> first entry in pack order, then directory order:
    // the same entry a sequential walk of the directories would find first.
    std::unordered_map<std::string, Entry> entries_;
    void* shared_ = nullptr;
};

}  // namespace rv::player
