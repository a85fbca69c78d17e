/*
 * Builds and reads packs: a header with the entry count, a directory of fixed-size entries (name,
 * offset, size), then the file contents, with numbers in little-endian order. For writing,
 * CollectInputs walks files and folders into a list of checked names, which WritePack sorts, lays
 * out and writes. For reading, ReadPack returns the directory with a list of what is damaged, and
 * ExtractPath turns an entry's name into a relative path. WritePack does not check name lengths
 * itself, so its inputs must have passed through CollectInputs.
 */
#include "tools/gremble/pack_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/files.h"
#include "platform/text.h"

namespace rv::gremble {

namespace fs = std::filesystem;

namespace {

// Adds 32 to the bytes A to Z, so "Q" (81) becomes "q" (113), and leaves other bytes alone. Both
// the clash test and the order of the directory use this key, so a change here affects both.
std::string Folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// Lowest byte first, whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
void PutU32(uint8_t* p, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[b] = uint8_t(v >> (8 * b));
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Adds one file as `name` (UTF-8, slash-separated), or reports why it cannot
// go into a pack.
void AddFile(const fs::path& path, const std::string& name, std::vector<PackInput>* inputs,
             std::map<std::string, std::string>* folded, std::vector<std::string>* errors) {
    std::string backslashed = name;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    std::string cp932;
    if (!platform::TryUtf8ToCp932(backslashed, &cp932)) {
        errors->push_back(path.string() + ": the name \"" + backslashed + "\" cannot be written in CP932");
        return;
    }
    // Measured after the conversion, because the two encodings differ in length: 15 kanji take 45
    // bytes in UTF-8 but 30 in CP932. The limit leaves room for the zero that ends the name in its
    // field.
    if (cp932.size() > kMaxNameBytes) {
        errors->push_back(path.string() + ": the name \"" + backslashed + "\" is " + std::to_string(cp932.size()) +
                          " bytes in CP932; a pack holds names of at most " + std::to_string(kMaxNameBytes));
        return;
    }
    // Maps the folded name to the spelling seen first, which the message quotes. A file that is
    // given twice is refused here as well.
    auto [it, added] = folded->try_emplace(Folded(cp932), backslashed);
    if (!added) {
        errors->push_back(path.string() + ": the name \"" + backslashed + "\" differs from \"" + it->second +
                          "\" only in letter case, which the resource store ignores");
        return;
    }
    inputs->push_back({cp932, path.string()});
}

// Goes down into folders and adds the files. An error is noted and the walk goes on, so one run
// finds them all.
void Walk(const fs::path& path, const std::string& name, std::vector<PackInput>* inputs,
          std::map<std::string, std::string>* folded, std::vector<std::string>* errors) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        AddFile(path, name, inputs, folded, errors);
        return;
    }
    std::vector<platform::FolderEntry> listing;
    if (!platform::ListFolder(path.string(), &listing)) {
        errors->push_back(path.string() + ": the folder cannot be read");
        return;
    }
    for (const platform::FolderEntry& e : listing) {
        // Leaves out names that start with a dot, but only inside folders; such a file named
        // directly by the caller is added.
        if (e.name.empty() || e.name[0] == '.') continue;
        // The name is empty when the base folder itself is walked; joining with "/" regardless
        // would give "/a.txt" instead of "a.txt".
        Walk(path / e.name, name.empty() ? e.name : name + "/" + e.name, inputs, folded, errors);
    }
}

}  // namespace

bool CollectInputs(const std::string& base, const std::string& relative, std::vector<PackInput>* inputs,
                   std::vector<std::string>* errors) {
    const std::size_t errorsBefore = errors->size();
    std::map<std::string, std::string> folded;
    // Rebuilds the clash table from what earlier calls collected, so a caller can call this once
    // per path with the same list.
    for (const PackInput& in : *inputs) folded.emplace(Folded(in.name), platform::Cp932ToUtf8(in.name));
    fs::path path = fs::path(base) / relative;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        errors->push_back(path.string() + ": no such file or folder");
        return false;
    }
    // Normalizing first makes the tests below see the real target: "./Img//" ends up as "Img", and
    // "Img/../../x" becomes "../x", which is refused.
    std::string name = fs::path(relative).lexically_normal().generic_string();
    // For the base folder itself the prefix is dropped, so names start directly with its contents.
    if (name == "." || name == "./") name.clear();
    while (!name.empty() && name.back() == '/') name.pop_back();
    if (name.rfind("..", 0) == 0 || fs::path(relative).is_absolute()) {
        errors->push_back(path.string() + ": lies outside the folder the names start from");
        return false;
    }
    Walk(path, name, inputs, &folded, errors);
    // Compares with the count at the start, since `errors` may already hold entries from earlier
    // calls.
    return errors->size() == errorsBefore;
}

bool WritePack(const std::string& path, std::vector<PackInput> inputs, std::string* error) {
    // Sorts by folded name, so "a.txt" comes before "B.txt" although "B" is the smaller byte. The
    // exact spelling breaks ties, which makes the order independent of how the inputs were listed.
    std::stable_sort(inputs.begin(), inputs.end(), [](const PackInput& a, const PackInput& b) {
        std::string fa = Folded(a.name), fb = Folded(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    std::vector<std::vector<uint8_t>> data(inputs.size());
    uint64_t offset = kHeaderBytes + kEntryBytes * inputs.size();
    // Filled with zeros, which supplies the end and the padding of each name and the header bytes
    // that are not set here.
    std::vector<uint8_t> directory(std::size_t(offset), 0);
    PutU32(directory.data() + kCountOffset, uint32_t(inputs.size()));
    // Reads all contents into memory before the output is opened, so an unreadable input ends the
    // call before anything is written.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!platform::ReadWholeFile(inputs[i].path, &data[i])) {
            *error = inputs[i].path + ": cannot be read";
            return false;
        }
        // Also catches an offset that the rounding below pushed past the limit in the round
        // before, so the casts to 32 bits lose nothing.
        if (data[i].size() > UINT32_MAX || offset + data[i].size() > UINT32_MAX) {
            *error = inputs[i].path + ": the pack would grow past 4 GiB, which its 32-bit offsets cannot reach";
            return false;
        }
        uint8_t* entry = directory.data() + kHeaderBytes + kEntryBytes * i;
        std::memcpy(entry, inputs[i].name.data(), inputs[i].name.size());
        PutU32(entry + kNameField, uint32_t(offset));
        PutU32(entry + kNameField + 4, uint32_t(data[i].size()));
        // Rounds up to a multiple of 4 for the next file: 5 bytes take 8, while 8 take 8. The
        // entry keeps the true size, 5.
        offset += (data[i].size() + 3) & ~uint64_t(3);
    }
    platform::ReplacingFileWriter out(path);
    out.Write(directory.data(), directory.size());
    static const uint8_t kZeros[4] = {};
    for (const std::vector<uint8_t>& d : data) {
        out.Write(d.data(), d.size());
        // Must match the rounding of the offsets above: 5 bytes get 3 zeros, 8 get none.
        out.Write(kZeros, (4 - d.size() % 4) % 4);
    }
    // The single writes are not checked; the result of the commit decides.
    if (!out.Commit()) {
        *error = path + ": cannot be written";
        return false;
    }
    return true;
}

// False, with `error` set, when the header or directory cannot be read. Damage to single entries
// goes to `problems` and the call still returns true.
bool ReadPack(const std::string& path, std::vector<PackEntry>* entries, uint64_t* fileSize,
              std::vector<std::string>* problems, std::string* error) {
    entries->clear();
    platform::File file;
    if (!file.OpenRead(path)) {
        *error = path + ": cannot be opened";
        return false;
    }
    const int64_t size = file.Size();
    uint8_t header[kHeaderBytes];
    // The size is tested before the subtraction below, which is unsigned and would wrap for a
    // shorter file.
    if (size < int64_t(kHeaderBytes) || file.ReadAt(0, header, kHeaderBytes) != int64_t(kHeaderBytes)) {
        *error = path + ": shorter than the 40-byte header of a pack";
        return false;
    }
    *fileSize = uint64_t(size);
    const uint32_t count = GetU32(header + kCountOffset);
    const uint64_t fits = (uint64_t(size) - kHeaderBytes) / kEntryBytes;
    if (count > fits)
        problems->push_back("the directory claims " + std::to_string(count) + " entries; the file holds " +
                            std::to_string(fits));
    // Never more entries than the file has room for, so a wild count cannot cause a huge
    // allocation.
    const uint64_t listed = std::min<uint64_t>(count, fits);
    std::vector<uint8_t> directory(std::size_t(listed * kEntryBytes));
    if (listed && file.ReadAt(kHeaderBytes, directory.data(), directory.size()) != int64_t(directory.size())) {
        *error = path + ": the directory cannot be read";
        return false;
    }
    for (std::size_t i = 0; i < listed; ++i) {
        const uint8_t* e = directory.data() + i * kEntryBytes;
        PackEntry entry;
        const char* name = reinterpret_cast<const char*>(e);
        // The length is bounded by the field, so a name without a zero does not run on into the
        // offset that follows it.
        entry.name.assign(name, strnlen(name, kNameField));
        entry.terminated = entry.name.size() < kNameField;
        entry.offset = GetU32(e + kNameField);
        entry.size = GetU32(e + kNameField + 4);
        // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
        // seem to fit.
        entry.inFile = uint64_t(entry.offset) + entry.size <= uint64_t(size);
        if (!entry.terminated)
            problems->push_back("entry " + std::to_string(i) + ": its name fills all 32 bytes with no zero");
        if (!entry.inFile)
            problems->push_back("entry " + std::to_string(i) + " (\"" + platform::Cp932ToUtf8(entry.name) +
                                "\"): its data lies past the end of the file");
        // Damaged entries are kept too, with their flags; callers must look at inFile before they
        // read the data.
        entries->push_back(std::move(entry));
    }
    return true;
}

// Turns "Img\a.png" into "Img/a.png". `relative` is set only on success.
bool ExtractPath(const std::string& name, std::string* relative) {
    std::string utf8;
    if (name.empty() || !platform::TryCp932ToUtf8(name, &utf8)) return false;
    // Backslash is the separator in CP932 names (0x5C is never a trail byte
    // once the text is UTF-8).
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    if (utf8.front() == '/') return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = utf8.find('/', start);
        std::string part = utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty part comes from a doubled or trailing separator, as in "a\\b" or "a\". With "."
        // and ".." refused as well, the path cannot climb out of the target folder by its parts.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    *relative = utf8;
    return true;
}

}  // namespace rv::gremble
