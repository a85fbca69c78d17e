// Pack files ("*.rvp", contract/pack_format.h) as the resource store reads
// them; the packer writes the data of every entry in directory order, each
// padded to 4 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contract/pack_format.h"

namespace rv::gremble {

using namespace pack_format;

// A file to pack: its name in the pack (CP932, backslash-separated) and its
// path on disk.
struct PackInput {
    std::string name;
    std::string path;
};

// Every file under `base`/`relative` (a file or a folder, walked in byte
// order of the names; names starting with '.' are left out), named by its
// path relative to `base`. Names that do not fit the pack (longer than 31
// bytes, not CP932, or equal to another ignoring ASCII case, which the store
// cannot tell apart) are refused: false, with one message each in `errors`.
bool CollectInputs(const std::string& base, const std::string& relative, std::vector<PackInput>* inputs,
                   std::vector<std::string>* errors);

// Writes a pack of `inputs` in name order (byte order of the names with ASCII
// letters folded, so the layout never depends on the listing); an existing
// pack is replaced only when all was written. False with `error` set.
bool WritePack(const std::string& path, std::vector<PackInput> inputs, std::string* error);

struct PackEntry {
    std::string name;  // CP932, up to the first zero of the name field
    bool terminated;   // the name field holds a zero byte
    uint32_t offset;
    uint32_t size;
    bool inFile;  // the data lies inside the file
};

// Reads a pack's directory. Entries beyond the end of the file are not
// listed; `problems` tells what is damaged (a count larger than the file,
// data outside it, unterminated names). False when the file cannot be read
// or is shorter than its header.
bool ReadPack(const std::string& path, std::vector<PackEntry>* entries, uint64_t* fileSize,
              std::vector<std::string>* problems, std::string* error);

// The path, relative to a folder, that extracting `name` writes: CP932 to
// UTF-8 and backslashes to slashes. False for names that would leave the
// folder (absolute, "..", empty parts) or are not CP932.
bool ExtractPath(const std::string& name, std::string* relative);

}  // namespace rv::gremble
