// The 16 page slots of a Panefold object. Open pages fill slots 0 to n-1 in
// the order they were opened; closing one moves the later ones down, so the
// slot of a page is not stable (an effect names its target by its index in
// the page, which is).
//
// The lock is one flag for all slots: locking and unlocking always act on
// every slot at once, and a page opened later follows it.
#pragma once

#include <array>
#include <cstdint>

#include "layout/layout_object.h"

namespace rv::layout {

class PageTable {
public:
    // Opens page `id` in the first free slot: frames 30, counter 0, no
    // objects. Null when all 16 slots are in use.
    LayoutPage* Take(int32_t id);
    // The open page with this serial (see LayoutPage), or null once closed.
    LayoutPage* FindSerial(uint32_t serial);
    // The first open page with this id, or null.
    LayoutPage* Find(int32_t id);

    // Releases the pictures and fonts of the first page with this id and
    // moves the later pages down; nothing when none is open.
    void Close(int32_t id);
    void CloseAll();

    void SetLocked(bool locked) { locked_ = locked; }
    bool Locked() const { return locked_; }
    // Every open, unlocked page's transition finishes.
    void SkipTransitions();
    // Some open, unlocked page is still in its transition.
    bool TransitionRunning() const;

    // Record `index` of page `id` when it is in use, else null.
    LayoutObject* InUse(int32_t id, int32_t index);

    int32_t OpenCount() const { return open_; }
    LayoutPage& Slot(int32_t i) { return slots_[std::size_t(i)]; }
    const LayoutPage& Slot(int32_t i) const { return slots_[std::size_t(i)]; }

private:
    std::array<LayoutPage, kPageSlots> slots_;
    int32_t open_ = 0;  // slots 0..open_-1 hold pages
    bool locked_ = false;
    uint32_t nextSerial_ = 1;
};

// Gives back what the record holds of the graphics pools.
void ReleaseObject(LayoutObject& object);

}  // namespace rv::layout
