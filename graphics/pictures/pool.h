// The pools of pictures, fonts and cameras: N entries made once, kept in a
// list from least to most recently used. Taking a free entry or finding one
// moves it to the back; releasing only lowers its use count, so a free entry
// keeps what it holds until it is taken again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace rv::graphics {

// Entry: any type with a `uint32_t useCount` member.
template <typename Entry>
class Pool {
public:
    template <typename Make>
    Pool(std::size_t size, Make make) {
        for (std::size_t i = 0; i < size; ++i) {
            owned_.push_back(make());
            order_.push_back(owned_.back().get());
        }
    }

    // The least recently used entry whose use count is 0, or null.
    Entry* TakeFree() {
        return Take([](const Entry& e) { return e.useCount == 0; });
    }
    // The least recently used entry that matches, whatever its use count.
    template <typename Match>
    Entry* Take(Match match) {
        auto at = std::find_if(order_.begin(), order_.end(), [&](Entry* e) { return match(*e); });
        if (at == order_.end()) return nullptr;
        Entry* entry = *at;
        order_.erase(at);
        order_.push_back(entry);
        return entry;
    }
    // Entries from least to most recently used.
    const std::vector<Entry*>& Order() const { return order_; }

private:
    std::vector<std::unique_ptr<Entry>> owned_;
    std::vector<Entry*> order_;
};

}  // namespace rv::graphics
