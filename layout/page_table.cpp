/*
 * Keeps the open pages packed at the front of a fixed slot array, with open_ as the border between
 * used and free slots. Take hands out the slot at that border, and Close shifts the later pages
 * down over the gap. A page pointer therefore holds only until the next Close, while a serial
 * still finds its page after a shift.
 */
#include "layout/page_table.h"

#include <utility>

namespace rv::layout {

void ReleaseObject(LayoutObject& object) {
    if (object.picture) object.picture->ReleaseImage();
    if (object.font) object.font->ReleaseImage();
    object.picture = nullptr;
    object.font = nullptr;
}

LayoutPage* PageTable::Take(int32_t id) {
    if (open_ >= kPageSlots) return nullptr;
    LayoutPage& page = slots_[std::size_t(open_++)];
    page.id = id;
    page.counter = 0;
    page.frames = kDefaultTransitionFrames;
    page.count = 0;
    page.serial = nextSerial_++;
    // Closed slots carry serial 0, so the counter skips 0 when it wraps.
    if (nextSerial_ == 0) nextSerial_ = 1;
    return &page;
}

LayoutPage* PageTable::FindSerial(uint32_t serial) {
    for (int32_t i = 0; i < open_; ++i)
        if (slots_[std::size_t(i)].serial == serial) return &slots_[std::size_t(i)];
    return nullptr;
}

LayoutPage* PageTable::Find(int32_t id) {
    for (int32_t i = 0; i < open_; ++i)
        if (slots_[std::size_t(i)].id == id) return &slots_[std::size_t(i)];
    return nullptr;
}

// With pages A, B and C in slots 0 to 2, closing A moves B to slot 0 and C to slot 1, then blanks
// slot 2. The pictures and fonts go back first, because the shift overwrites the records that name
// them.
void PageTable::Close(int32_t id) {
    LayoutPage* page = Find(id);
    if (!page) return;
    for (int32_t i = 0; i < page->count; ++i) ReleaseObject(page->objects[std::size_t(i)]);
    for (int32_t i = int32_t(page - slots_.data()); i + 1 < open_; ++i)
        slots_[std::size_t(i)] = std::move(slots_[std::size_t(i + 1)]);
    LayoutPage& last = slots_[std::size_t(--open_)];
    for (int32_t i = 0; i < last.count; ++i) last.objects[std::size_t(i)] = LayoutObject{};
    last.id = -1;
    last.counter = 0;
    last.frames = 0;
    last.count = 0;
    last.serial = 0;
}

// Find returns the lowest slot with an id, so this closes slot 0 itself on each pass, even when
// several pages share that id.
void PageTable::CloseAll() {
    while (open_ > 0) Close(slots_[0].id);
}

void PageTable::SkipTransitions() {
    if (locked_) return;
    for (int32_t i = 0; i < open_; ++i) slots_[std::size_t(i)].counter = slots_[std::size_t(i)].frames;
}

bool PageTable::TransitionRunning() const {
    if (locked_) return false;
    for (int32_t i = 0; i < open_; ++i)
        if (slots_[std::size_t(i)].counter < slots_[std::size_t(i)].frames) return true;
    return false;
}

LayoutObject* PageTable::InUse(int32_t id, int32_t index) {
    LayoutPage* page = Find(id);
    if (!page || index < 0 || index >= page->count) return nullptr;
    return &page->objects[std::size_t(index)];
}

}  // namespace rv::layout
