// The pack file ("*.rvp"), read by the player's resource store and written by
// the packer: 36 reserved bytes, the entry count, a directory of 40-byte
// entries (a zero-padded CP932 name field, the data offset from the start of
// the file, the data size), then the data. Integers are 32-bit little-endian.
#pragma once

#include <cstddef>

namespace rv::pack_format {

constexpr std::size_t kHeaderBytes = 40;
constexpr std::size_t kCountOffset = 36;
constexpr std::size_t kEntryBytes = 40;
constexpr std::size_t kNameField = 32;                 // then the offset, then the size
constexpr std::size_t kMaxNameBytes = kNameField - 1;  // names are compared zero-terminated

}  // namespace rv::pack_format
