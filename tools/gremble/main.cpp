// Gremble: the packer. Builds, lists and extracts pack files ("*.rvp").
//
//   Gremble                                 pack the game's data folder (below)
//   Gremble pack <pack.rvp> [-C base] <file or folder>...
//   Gremble list <pack.rvp>
//   Gremble extract <pack.rvp> [-C folder] [name...]
//
// Without arguments (as the development dialog starts it) every folder of
// the working folder's "dat" becomes a pack of its own name ("dat/Img" ->
// "Img.rvp", its files named "Img\..."), and the files directly in "dat"
// become "dat.rvp". Names in a pack are paths relative to the base folder
// (-C, the working folder by default), backslash-separated, in CP932, of at
// most 31 bytes; a name that does not fit is refused, never cut.
//
// Exit code 0 on success, 1 on refused names, damaged packs or failed
// reads and writes (nothing is written then), 2 for a wrong command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "tools/gremble/pack_file.h"

namespace {

namespace fs = std::filesystem;
using rv::gremble::PackEntry;
using rv::gremble::PackInput;

// Goes to stdout when help was asked for, and to stderr when the command line was wrong.
void Usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: Gremble\n"
                 "       Gremble pack <pack.rvp> [-C base] <file or folder>...\n"
                 "       Gremble list <pack.rvp>\n"
                 "       Gremble extract <pack.rvp> [-C folder] [name...]\n"
                 "Without arguments, every folder of dat/ is packed into <folder>.rvp and the files\n"
                 "directly in dat/ into dat.rvp.\n");
}

// Lists all collected errors at once, so the user can mend them in one round, and returns the exit
// code for the caller to pass on.
int Refused(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) std::fprintf(stderr, "Gremble: %s\n", e.c_str());
    std::fprintf(stderr, "Gremble: %zu name%s refused; no pack was written\n", errors.size(),
                 errors.size() == 1 ? "" : "s");
    return 1;
}

bool Write(const std::string& pack, const std::vector<PackInput>& inputs) {
    std::string error;
    if (rv::gremble::WritePack(pack, inputs, &error)) return true;
    std::fprintf(stderr, "Gremble: %s\n", error.c_str());
    return false;
}

// Works in two passes: the first collects the inputs of all packs and their errors, the second
// writes. A missing "dat" is not a failure and gives exit code 0.
int PackDataFolder() {
    std::vector<rv::platform::FolderEntry> listing;
    if (!rv::platform::ListFolder("dat", &listing)) {
        std::fprintf(stderr, "Gremble: no dat folder here; nothing to pack\n");
        return 0;
    }
    // Every pack is checked before any is written.
    std::vector<std::pair<std::string, std::vector<PackInput>>> packs;
    std::vector<std::string> errors;
    // The loose files share one list across the loop, so names that clash in "dat.rvp" are found;
    // each folder has a list of its own, since equal names in different packs do not clash.
    std::vector<PackInput> loose;
    for (const rv::platform::FolderEntry& e : listing) {
        if (e.name.empty() || e.name[0] == '.') continue;
        if (e.isFolder) {
            std::vector<PackInput> inputs;
            // With "dat" as the base, names start below it: "dat/Img/a.png" becomes "Img\a.png". A
            // folder without usable files adds no pack.
            rv::gremble::CollectInputs("dat", e.name, &inputs, &errors);
            if (!inputs.empty()) packs.emplace_back(e.name + ".rvp", std::move(inputs));
        } else {
            rv::gremble::CollectInputs("dat", e.name, &loose, &errors);
        }
    }
    if (!loose.empty()) packs.emplace_back("dat.rvp", std::move(loose));
    if (!errors.empty()) return Refused(errors);
    for (const auto& [pack, inputs] : packs)
        if (!Write(pack, inputs)) return 1;
    return 0;
}

// The arguments of pack and extract: the pack file, "-C folder" anywhere, and
// the rest.
struct PackArguments {
    // The working folder is the default: the base of the names for pack, the target for extract.
    std::string pack, folder = ".";
    std::vector<std::string> rest;
};

// For "a.rvp -C dat Img" this gives pack "a.rvp", folder "dat" and rest "Img". If -C is given more
// than once, the last one counts.
PackArguments Split(const std::vector<std::string>& args) {
    PackArguments a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A "-C" with nothing after it does not match here and is taken as an ordinary argument.
        if (args[i] == "-C" && i + 1 < args.size()) a.folder = args[++i];
        else if (a.pack.empty()) a.pack = args[i];
        else a.rest.push_back(args[i]);
    }
    return a;
}

// Returns 2 when the pack or the paths are missing, before any file is touched.
int Pack(const std::vector<std::string>& args) {
    const PackArguments a = Split(args);
    const std::string &pack = a.pack, &base = a.folder;
    const std::vector<std::string>& paths = a.rest;
    if (pack.empty() || paths.empty()) {
        Usage(stderr);
        return 2;
    }
    std::vector<PackInput> inputs;
    std::vector<std::string> errors;
    // All paths add to the same list, so clashes between two arguments are found too. The results
    // are not tested one by one, because the errors of all of them are reported together below.
    for (const std::string& p : paths) rv::gremble::CollectInputs(base, p, &inputs, &errors);
    if (!errors.empty()) return Refused(errors);
    return Write(pack, inputs) ? 0 : 1;
}

// Makes a name from a pack printable even when it is not valid CP932: ASCII bytes stay and the
// others are written as hex, so the bytes 41 FF become "A\xFF".
std::string Shown(const std::string& cp932) {
    std::string utf8;
    if (rv::platform::TryCp932ToUtf8(cp932, &utf8)) return utf8;
    // Drops whatever the failed conversion may have left before the name is built again byte by
    // byte.
    utf8.clear();
    for (unsigned char c : cp932) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        utf8 += c < 0x80 ? std::string(1, char(c)) : std::string(hex);
    }
    return utf8;
}

// False only when the directory cannot be read at all. Damage is printed and passed back in
// `damaged`, so the callers can still work with the intact entries and fail at the end.
bool Open(const std::string& pack, std::vector<PackEntry>* entries, uint64_t* size, bool* damaged) {
    std::vector<std::string> problems;
    std::string error;
    if (!rv::gremble::ReadPack(pack, entries, size, &problems, &error)) {
        std::fprintf(stderr, "Gremble: %s\n", error.c_str());
        return false;
    }
    for (const std::string& p : problems) std::fprintf(stderr, "Gremble: %s: damaged: %s\n", pack.c_str(), p.c_str());
    *damaged = !problems.empty();
    return true;
}

// Lists a damaged pack as far as its entries could be read, but still returns 1 for it.
int List(const std::string& pack) {
    std::vector<PackEntry> entries;
    uint64_t size = 0;
    bool damaged = false;
    if (!Open(pack, &entries, &size, &damaged)) return 1;
    std::printf("%10s %10s  name (%zu entries, %llu bytes)\n", "offset", "size", entries.size(),
                static_cast<unsigned long long>(size));
    for (const PackEntry& e : entries) std::printf("%10u %10u  %s\n", e.offset, e.size, Shown(e.name).c_str());
    return damaged ? 1 : 0;
}

// Goes on after a failed entry, so one bad entry does not keep the others from being written;
// `failed` remembers it for the exit code.
int Extract(const std::vector<std::string>& args) {
    const PackArguments a = Split(args);
    const std::string &pack = a.pack, &folder = a.folder;
    std::vector<std::string> wanted;
    // Entry names are kept in CP932, so the arguments are converted once here and compared in that
    // form.
    for (const std::string& name : a.rest) wanted.push_back(rv::platform::Utf8ToCp932(name));
    if (pack.empty()) {
        Usage(stderr);
        return 2;
    }
    std::vector<PackEntry> entries;
    uint64_t size = 0;
    bool damaged = false;
    if (!Open(pack, &entries, &size, &damaged)) return 1;
    // Open hands back only the directory; the contents are read through this second handle.
    rv::platform::File file;
    if (!file.OpenRead(pack)) return 1;
    bool failed = damaged;
    std::vector<std::string> done;  // names already written, as the store matches them
    std::vector<bool> found(wanted.size(), false);
    for (const PackEntry& e : entries) {
        bool want = wanted.empty();
        // Runs through all arguments even after a match, so a name given twice, or in two letter
        // cases, is marked as found each time and not reported as missing below.
        for (std::size_t w = 0; w < wanted.size(); ++w)
            if (rv::platform::EqualsIgnoringCase(wanted[w], e.name)) want = found[w] = true;
        if (!want) continue;
        bool seen = false;
        for (const std::string& d : done) seen = seen || rv::platform::EqualsIgnoringCase(d, e.name);
        // A name that was already written is not written again, which would replace the first
        // entry's contents. This is only a notice and does not set `failed`.
        if (seen) {
            std::fprintf(stderr, "Gremble: \"%s\" appears again; only its first entry is read by the game\n",
                         Shown(e.name).c_str());
            continue;
        }
        std::string relative;
        // Must come before any folder is made, since the target path is built from this result.
        if (!rv::gremble::ExtractPath(e.name, &relative)) {
            std::fprintf(stderr, "Gremble: \"%s\": refused, the name would leave the folder or is not CP932\n",
                         Shown(e.name).c_str());
            failed = true;
            continue;
        }
        // No message here, because Open has already printed this problem.
        if (!e.inFile) {
            failed = true;
            continue;
        }
        // The inFile test above bounds e.size by the size of the pack, so a damaged size field
        // cannot ask for up to 4 GiB here.
        std::vector<uint8_t> data(e.size);
        // An empty entry skips the read but is still written, as an empty file.
        if (e.size && file.ReadAt(e.offset, data.data(), data.size()) != int64_t(data.size())) {
            std::fprintf(stderr, "Gremble: \"%s\": cannot be read\n", Shown(e.name).c_str());
            failed = true;
            continue;
        }
        fs::path target = fs::path(folder) / relative;
        std::error_code ec;
        // The error code is not looked at: a folder that could not be made shows as a failed
        // commit below.
        fs::create_directories(target.parent_path(), ec);
        rv::platform::ReplacingFileWriter out(target.string());
        out.Write(data.data(), data.size());
        if (!out.Commit()) {
            std::fprintf(stderr, "Gremble: %s: cannot be written\n", target.string().c_str());
            failed = true;
            continue;
        }
        done.push_back(e.name);
    }
    // An entry that matched but failed to extract counts as found, so it is not reported a second
    // time as missing.
    for (std::size_t w = 0; w < wanted.size(); ++w)
        if (!found[w]) {
            std::fprintf(stderr, "Gremble: \"%s\" is not in %s\n", Shown(wanted[w]).c_str(), pack.c_str());
            failed = true;
        }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty()) return PackDataFolder();
        std::string command = args.front();
        args.erase(args.begin());
        if (command == "pack") return Pack(args);
        // list takes exactly one argument, and any other number ends in the usage text; pack and
        // extract check their own.
        if (command == "list" && args.size() == 1) return List(args.front());
        if (command == "extract") return Extract(args);
        if (command == "-h" || command == "--help") {
            Usage(stdout);
            return 0;
        }
        Usage(stderr);
        return 2;
    } catch (const std::exception& e) {
        // Standard library calls, such as those on paths or large buffers, may throw; this turns
        // that into a message and exit code 1.
        std::fprintf(stderr, "Gremble: %s\n", e.what());
        return 1;
    }
}
