/*
 * Keeps script objects sorted by priority and calls one method on each in turn, while those calls
 * may themselves change the list. Insert and Erase are where entries come and go one at a time,
 * and both adjust the cursor that Pass walks with. The pass number stored in an entry stops a
 * second call after a move.
 */
#include "player/frame_tasks.h"

#include <algorithm>

namespace rv::player {

namespace {
// Clamped before the cast, which alone would turn 300 into 44.
uint8_t Clamp(int32_t priority) { return uint8_t(std::clamp(priority, 0, 255)); }
}  // namespace

void FrameTaskList::Add(ScriptObject* task, int32_t priority) { Insert({task, Clamp(priority), 0}, true); }

void FrameTaskList::Insert(const Entry& entry, bool callHook) {
    uint8_t p = entry.priority;
    auto at = std::find_if(entries_.begin(), entries_.end(), [p](const Entry& e) { return e.priority > p; });
    int index = int(at - entries_.begin());
    // The place is chosen before the hook runs; tasks the hook registers do
    // not move it (it only shrinks when the hook removed entries).
    if (callHook) entry.task->OnFrameTaskAdded();
    index = std::min(index, int(entries_.size()));
    entries_.insert(entries_.begin() + index, entry);
    if (cursor_ >= 0 && index <= cursor_) ++cursor_;
}

int FrameTaskList::Find(ScriptObject* task) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].task == task) return int(i);
    return -1;
}

void FrameTaskList::Erase(int index) {
    entries_.erase(entries_.begin() + index);
    // With cursor 2, erasing entry 2 gives 1, and the loop's increment then reaches the entry that
    // followed.
    if (cursor_ >= 0 && index <= cursor_) --cursor_;
}

bool FrameTaskList::Remove(ScriptObject* task) {
    bool found = false;
    for (int index = Find(task); index >= 0; index = Find(task)) {
        Erase(index);
        found = true;
    }
    return found;
}

bool FrameTaskList::SetPriority(ScriptObject* task, int32_t priority) {
    int index = Find(task);
    if (index < 0) return false;
    // A copy, as Erase invalidates references; it carries the pass mark along.
    Entry moved = entries_[std::size_t(index)];
    moved.priority = Clamp(priority);
    Erase(index);
    Insert(moved, false);
    return true;
}

void FrameTaskList::Pass(void (ScriptObject::*call)(), const bool& stop) {
    ++pass_;
    for (cursor_ = 0; cursor_ < int(entries_.size()) && !stop; ++cursor_) {
        Entry& e = entries_[std::size_t(cursor_)];
        if (e.calledInPass == pass_) continue;
        // Marked before the call, so a SetPriority from inside it copies the mark. The call may
        // reallocate entries_, so e must not be used after it.
        e.calledInPass = pass_;
        (e.task->*call)();
    }
    cursor_ = -1;
}

}  // namespace rv::player
