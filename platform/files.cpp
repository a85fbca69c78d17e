#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/text.h"

namespace rv::platform {

namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Finds an entry of `folder` equal to `name` ignoring ASCII case; the first in
// byte order wins so the choice is the same on every machine.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string* found) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder.empty() ? "." : folder, &entries)) return false;
    for (const FolderEntry& e : entries) {
        if (EqualsIgnoringCase(e.name, name)) {
            *found = e.name;
            return true;
        }
    }
    return false;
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
    std::string name = Cp932ToUtf8(engineName);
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
        std::string candidate = result.empty() ? part : result + "/" + part;
        if (!Exists(candidate)) {
            std::string found;
            if (FindIgnoringCase(result, part, &found)) candidate = result.empty() ? found : result + "/" + found;
        }
        result = std::move(candidate);
    }
    *path = std::move(result);
    return true;
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* d = readdir(dir)) {
        std::string n = d->d_name;
        if (n == "." || n == "..") continue;
        bool isFolder = d->d_type == DT_DIR;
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
    Close();
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st;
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
    return f.ReadAt(0, data->data(), data->size()) == size;
}

ReplacingFileWriter::ReplacingFileWriter(const std::string& path) : path_(path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    tempPath_ = folder + "." + file + ".XXXXXX";
    fd_ = mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd_ >= 0) fchmod(fd_, 0644);
}

ReplacingFileWriter::~ReplacingFileWriter() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(tempPath_.c_str());
    }
}

void ReplacingFileWriter::Write(const void* data, std::size_t size) {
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
    bool ok = !failed_ && fsync(fd_) == 0;
    ok = (close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok) ok = rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (!ok) unlink(tempPath_.c_str());
    return ok;
}

bool CanOpenForReading(const std::string& path) {
    File f;
    return f.OpenRead(path);
}

}  // namespace rv::platform
