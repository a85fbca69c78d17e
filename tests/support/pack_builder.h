// Builds pack files (*.rvp) for tests: a 40-byte header with the entry count,
// 40-byte directory entries, then each entry's data padded to 4 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rv::test {

class PackBuilder {
public:
    PackBuilder& Add(const std::string& name, const std::string& data) {
        entries_.push_back({name, data});
        return *this;
    }
    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> out(40 + 40 * entries_.size(), 0);
        Put(out, 36, uint32_t(entries_.size()));
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t at = 40 + 40 * i;
            std::memcpy(out.data() + at, entries_[i].name.data(), std::min<std::size_t>(entries_[i].name.size(), 32));
            Put(out, at + 32, uint32_t(out.size()));
            Put(out, at + 36, uint32_t(entries_[i].data.size()));
            out.insert(out.end(), entries_[i].data.begin(), entries_[i].data.end());
            out.resize((out.size() + 3) & ~std::size_t(3), 0);
        }
        return out;
    }
    static void Put(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) out[at + std::size_t(b)] = uint8_t(v >> (8 * b));
    }

private:
    struct Entry {
        std::string name, data;
    };
    std::vector<Entry> entries_;
};

}  // namespace rv::test
