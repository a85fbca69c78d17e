/*
 * Maps engine file names onto files below the working folder, and reads, lists and replaces files.
 * Resolve cleans a name and then looks up each part with FindEntry, which keeps folder listings in
 * a cache shared under folderCacheMutex and trusts one only while the folder's modification time
 * matches. File owns a single read descriptor. ReplacingFileWriter collects its data in a
 * temporary file that takes the target's place only at Commit, after which the folder's cached
 * listing is dropped.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/text.h"

namespace rv::platform {

namespace {

// Only A to Z change, whatever the locale; bytes above 0x7F stay as they are.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = char(Fold(static_cast<unsigned char>(c)));
    return folded;
}

// A folder's entries, by name and by name folded to lower case (the first
// entry in byte order wins), with whether each is a link. Kept until the
// folder changes (its modification time) or the engine writes into it.
struct FolderEntryInfo {
    std::string name;
    bool isLink;
};
struct FolderIndex {
    timespec modified;
    std::unordered_map<std::string, bool> exact;  // name -> is a link
    std::unordered_map<std::string, FolderEntryInfo> byFoldedName;
};

// Identifies a folder by device and inode, so different paths to the same folder share one
// listing.
struct FolderKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderKey&) const = default;
};
struct FolderKeyHash {
    std::size_t operator()(const FolderKey& k) const {
        return std::hash<uint64_t>()(uint64_t(k.inode) * 31u + uint64_t(k.device));
    }
};

std::mutex folderCacheMutex;
std::unordered_map<FolderKey, FolderIndex, FolderKeyHash> folderCache;

// "save/a.dat" gives "save", "/a.dat" gives "/" and "a.dat" gives ".".
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder changed in the last seconds may change again within the same tick
// of its modification time, unseen; its listing is not kept.
bool ChangedLately(const timespec& modified) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // A modification time in the future gives a negative difference and counts as lately too.
    return now.tv_sec - modified.tv_sec < 2;
}

bool BuildIndex(const std::string& folder, const timespec& modified, FolderIndex* index) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    index->modified = modified;
    while (dirent* d = readdir(dir)) {
        std::string n = d->d_name;
        if (n == "." || n == "..") continue;
        bool isLink = d->d_type == DT_LNK;
        // Some file systems do not report the entry type, so it is asked for separately; lstat
        // looks at the link itself, not at its target.
        if (d->d_type == DT_UNKNOWN) {
            struct stat st;
            isLink = lstat((folder + "/" + n).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        }
        index->exact.emplace(n, isLink);
        auto [at, added] = index->byFoldedName.try_emplace(Folded(n), FolderEntryInfo{n, isLink});
        // readdir has no fixed order, so the smallest name is kept explicitly: "SAVE.DAT" wins
        // over "Save.dat" in whichever order they come.
        if (!added && n < at->second.name) at->second = {n, isLink};
    }
    closedir(dir);
    return true;
}

// Finds the entry `name` of `folder`: the exact name when it exists, else the
// first entry equal to it ignoring ASCII case. False when there is none.
bool FindEntry(const std::string& folder, const std::string& name, std::string* found, bool* isLink) {
    const std::string where = folder.empty() ? "." : folder;
    struct stat st;
    if (stat(where.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const FolderKey key{st.st_dev, st.st_ino};
    // Held until the return, because `index` may point into the cache.
    std::lock_guard<std::mutex> lock(folderCacheMutex);
    auto it = folderCache.find(key);
    const bool fresh = it != folderCache.end() && it->second.modified.tv_sec == st.st_mtim.tv_sec &&
                       it->second.modified.tv_nsec == st.st_mtim.tv_nsec;
    // Declared out here so that `index` can still point to it after the block below.
    FolderIndex uncached;
    const FolderIndex* index = fresh ? &it->second : nullptr;
    if (!index) {
        // The stale listing has to go first: emplace would leave an existing entry in place.
        if (it != folderCache.end()) folderCache.erase(it);
        const std::string exactPath = folder.empty() ? name : folder + "/" + name;
        struct stat entry;
        // One lstat settles an exact name without listing a folder whose listing could not be kept
        // anyway.
        if (ChangedLately(st.st_mtim) && lstat(exactPath.c_str(), &entry) == 0) {
            *found = name;
            *isLink = S_ISLNK(entry.st_mode);
            return true;
        }
        if (!BuildIndex(where, st.st_mtim, &uncached)) return false;
        // A folder changed within the last two seconds is therefore listed anew for each lookup
        // that finds no exact name.
        if (ChangedLately(st.st_mtim)) index = &uncached;
        else index = &folderCache.emplace(key, std::move(uncached)).first->second;
    }
    if (auto exact = index->exact.find(name); exact != index->exact.end()) {
        *found = name;
        *isLink = exact->second;
        return true;
    }
    auto match = index->byFoldedName.find(Folded(name));
    if (match == index->byFoldedName.end()) return false;
    *found = match->second.name;
    *isLink = match->second.isLink;
    return true;
}

// The path with every link followed, absolute; empty when it leads nowhere.
std::string RealPath(const std::string& path) {
    // With a null buffer realpath allocates the result, which must be freed here. It fails when
    // the path does not exist.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string result = real;
    free(real);
    return result;
}

// True when the real path `inner` is `outer` or lies inside it.
bool IsWithin(const std::string& inner, const std::string& outer) {
    if (inner.empty() || outer.empty()) return false;
    if (inner == outer || outer == "/") return true;
    // The slash test keeps "/game/PlugInOld" from counting as inside "/game/PlugIn".
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

// Whether `path` (relative to the working folder) really lies inside the
// working folder once every link on the way is followed.
bool LeadsInside(const std::string& path) { return IsWithin(RealPath(path), RealPath(".")); }

// Whether a link met on the way may lead out of the working folder.
enum class Links { StayInside, Anywhere };

// Builds the path one part at a time, each looked up in the folder found so far. A part that does
// not exist keeps its given spelling, so true does not mean the file exists and a path for a new
// file can be resolved too. `path` is left alone on false.
bool Resolve(std::string_view engineName, std::string* path, Links links) {
    std::string name = Cp932ToFileName(engineName);
    // This must follow the conversion: in CP932 the byte 0x5C can also be the second half of a
    // character.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        // Handled on the names alone, before links are followed: "data\..\a" becomes "a" even
        // without a "data" folder, while "data\..\..\a" is refused.
        if (part == "..") {
            if (parts.empty()) return false;  // would climb out of the game folder
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty()) return false;

    std::string result;
    for (const std::string& part : parts) {
        std::string found = part;
        bool isLink = false;
        bool exists = FindEntry(result, part, &found, &isLink);
        std::string candidate = result.empty() ? found : result + "/" + found;
        // Only links need the check, since a plain entry lies in a folder already passed. A link
        // that leads nowhere has an empty real path and is refused as well.
        if (exists && isLink && links == Links::StayInside && !LeadsInside(candidate)) return false;
        result = std::move(candidate);
    }
    *path = std::move(result);
    return true;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && EqualsIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

bool ResolveGamePath(std::string_view engineName, std::string* path) {
    return Resolve(engineName, path, Links::StayInside);
}

bool ResolveProgramPath(std::string_view engineName, std::string* path) {
    return Resolve(engineName, path, Links::Anywhere);
}

// Tells whether a resolved path names one of the program's own files: certain names and endings
// directly in the working folder, or anything at any depth in the plug-in folder.
bool IsProgramFile(const std::string& path) {
    // Compared where the file really is, so that a link to the program folder
    // or to the plug-in folder changes nothing.
    const std::string folder = RealPath(FolderOf(path));
    const std::size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Without an existing folder there is no real place to compare.
    if (folder.empty()) return false;
    if (folder == RealPath(".")) {
        for (const char* own : {"Run", "RunDev", "RunHeadless", "Tavoro.rvl", "Hubrel.rvl", "Sorce.rvs", "Brontal",
                                "Gremble", "PlugIn"})
            if (EqualsIgnoringCase(file, own)) return true;
        return EndsWithIgnoringCase(file, ".rvl") || EndsWithIgnoringCase(file, ".so");
    }
    std::string plugins;
    // Resolved with links allowed anywhere, so a plug-in folder that is a link out of the working
    // folder is still recognised.
    return ResolveProgramPath("PlugIn", &plugins) && IsWithin(folder, RealPath(plugins));
}

// Takes the path of an entry and drops the listing of the folder that holds it. Needed after a
// write, because the modification time may not show a second change within the same tick.
void ForgetFolderListing(const std::string& path) {
    struct stat st;
    if (stat(FolderOf(path).c_str(), &st) != 0) return;
    std::lock_guard<std::mutex> lock(folderCacheMutex);
    folderCache.erase(FolderKey{st.st_dev, st.st_ino});
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* d = readdir(dir)) {
        std::string n = d->d_name;
        if (n == "." || n == "..") continue;
        bool isFolder = d->d_type == DT_DIR;
        // stat follows the link, so a link to a folder counts as a folder and a broken link does
        // not.
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st;
            isFolder = stat((folder + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries->push_back({std::move(n), isFolder});
    }
    closedir(dir);
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

File::~File() { Close(); }

// The source gives up its descriptor; otherwise both destructors would close it.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::OpenRead(const std::string& path) {
    // The previous file is closed even when the new one then fails to open.
    Close();
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st;
    // Opening a folder for reading succeeds, so anything but a regular file is turned away here.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return int64_t(st.st_size);
}

// pread leaves the file position alone, so this does not disturb Read and Skip. The count is short
// at the end of the file; an error gives -1 even after some bytes were read.
int64_t File::ReadAt(int64_t offset, void* data, std::size_t size) const {
    if (fd_ < 0) return -1;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd_, static_cast<char*>(data) + done, size - done, off_t(offset + int64_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += std::size_t(n);
    }
    return int64_t(done);
}

// Reads on from the file position. An error ends it like the end of the file does, with the count
// read so far.
std::size_t File::Read(void* data, std::size_t size) {
    if (fd_ < 0) return 0;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd_, static_cast<char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return done;
}

// Negative counts move back. Moving past the end succeeds too; the next Read then returns 0.
bool File::Skip(int64_t bytes) { return fd_ >= 0 && lseek(fd_, off_t(bytes), SEEK_CUR) >= 0; }

void File::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data) {
    File f;
    if (!f.OpenRead(path)) return false;
    int64_t size = f.Size();
    if (size < 0) return false;
    data->resize(std::size_t(size));
    // A file that shrank since its size was taken gives fewer bytes and counts as failed, with
    // `data` already resized.
    return f.ReadAt(0, data->data(), data->size()) == size;
}

ReplacingFileWriter::ReplacingFileWriter(const std::string& path) : path_(path) {
    // A file that may not be written is not replaced either, although the
    // folder's permission alone would let the rename through.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS)) return;
    // A target that does not exist yet also gets here, so new files can be written.
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file sits in the target's own folder because rename cannot cross file systems:
    // "save/a.dat" gives "save/.a.dat.XXXXXX".
    tempPath_ = folder + "." + file + ".XXXXXX";
    // mkostemp replaces the X's in place, so tempPath_ then holds the real name that Commit and
    // the destructor use.
    fd_ = mkostemp(tempPath_.data(), O_CLOEXEC);
    // mkostemp makes the file readable by its owner alone, and the rename would carry that over to
    // the target.
    if (fd_ >= 0) fchmod(fd_, 0644);
}

// Without a Commit the temporary file is removed and the target keeps its old content.
ReplacingFileWriter::~ReplacingFileWriter() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(tempPath_.c_str());
    }
}

void ReplacingFileWriter::Write(const void* data, std::size_t size) {
    // After one failure later writes do nothing; the caller learns of it from Commit.
    if (fd_ < 0 || failed_) return;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd_, static_cast<const char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return;
        }
        done += std::size_t(n);
    }
}

bool ReplacingFileWriter::Commit() {
    if (fd_ < 0) return false;
    // The data is forced to disk before the rename, so that a crash cannot leave the target's name
    // on unwritten content.
    bool ok = !failed_ && fsync(fd_) == 0;
    // close stands first so that it runs even when the sync failed.
    ok = (close(fd_) == 0) && ok;
    // Stops the destructor from closing again, and a second Commit from doing anything but return
    // false.
    fd_ = -1;
    if (ok) ok = rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (!ok) unlink(tempPath_.c_str());
    // Done after a failure too, since making and removing the temporary file changed the folder as
    // well.
    ForgetFolderListing(path_);
    return ok;
}

bool CanOpenForReading(const std::string& path) {
    File f;
    // Opens the file for real, so a folder gives false; the descriptor is closed on return.
    return f.OpenRead(path);
}

}  // namespace rv::platform
