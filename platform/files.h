// Files and folder listings. Names given here are paths on disk (UTF-8); names
// from scripts and data go through ResolveGamePath first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace rv::platform {

// Turns an engine name (CP932 bytes, backslash separators, any ASCII case) into
// a path relative to the working folder: `\` becomes `/`, the text becomes
// UTF-8 (a byte that is no CP932 stays distinguishable, see Cp932ToFileName),
// and each component that does not exist exactly is matched against the
// folder's entries without regard to ASCII case (the first match in byte order
// wins; listings are cached per folder, see ForgetFolderListing). A component
// that matches nothing is kept as written, so a new file can be created.
// Refused (the result is false): empty names, absolute names, names whose `..`
// would climb out of the working folder, and names that pass through a
// symbolic link leading out of it (or one that leads nowhere). Links that stay
// inside work as their targets do.
RV_PLATFORM_API bool ResolveGamePath(std::string_view engineName, std::string* path);

// ResolveGamePath for the program's own files (the plug-in folder, the
// compiled script): the same matching, but links are followed wherever they
// lead, as an installed program's files often are links.
RV_PLATFORM_API bool ResolveProgramPath(std::string_view engineName, std::string* path);

// True when a path from ResolveGamePath names one of the program's own files:
// the launchers, the player, the manager, libplatform, the tools, the compiled
// script, any library beside them, and everything in the plug-in folder.
// Scripts must never write these.
RV_PLATFORM_API bool IsProgramFile(const std::string& path);

// Drops the cached listing of the folder that holds `path` (the engine calls
// it when it writes into that folder). A listing is also read again when the
// folder's modification time changed.
RV_PLATFORM_API void ForgetFolderListing(const std::string& path);

struct FolderEntry {
    std::string name;  // file name on disk, UTF-8
    bool isFolder;
};
// Lists a folder (without "." and ".."), sorted by name in byte order; false
// when the folder cannot be read.
RV_PLATFORM_API bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries);

// True when both texts are equal ignoring ASCII letter case.
RV_PLATFORM_API bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// True when `name` ends in `suffix`, ignoring ASCII letter case.
RV_PLATFORM_API bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix);

// A file opened for reading, or created for writing.
class RV_PLATFORM_API File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool OpenRead(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Size in bytes, or -1.
    int64_t Size() const;
    // Reads up to `size` bytes at `offset`; the count read, -1 on error.
    int64_t ReadAt(int64_t offset, void* data, std::size_t size) const;
    // Reads up to `size` bytes at the current position; the count read.
    std::size_t Read(void* data, std::size_t size);
    // Moves the current position forward (or to an absolute offset).
    bool Skip(int64_t bytes);
    void Close();

private:
    int fd_ = -1;
};

// Reads a whole file; false when it cannot be opened or read.
RV_PLATFORM_API bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data);

// Writes a file so that an old file of that name survives any failure: the
// data goes to a temporary file in the same folder, which replaces the old one
// only when every byte was written and flushed. An old file without write
// permission is kept as it is (the writer never opens).
class RV_PLATFORM_API ReplacingFileWriter {
public:
    explicit ReplacingFileWriter(const std::string& path);
    ~ReplacingFileWriter();  // discards the temporary file unless committed
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Appends bytes; after any failure the writer only discards.
    void Write(const void* data, std::size_t size);
    // Renames the temporary file over the target; false when anything failed.
    bool Commit();

private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool failed_ = false;
};

// True when a regular file can be opened for reading.
RV_PLATFORM_API bool CanOpenForReading(const std::string& path);

}  // namespace rv::platform
