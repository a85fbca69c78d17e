// The frame-task list: objects whose Update and Draw the main loop calls, in
// priority order (0 first); among equal priorities in insertion order. An
// object may be registered more than once and is then called once per entry.
//
// Changes during a pass: the pass keeps a cursor on the entry being called.
// An entry inserted at or before the cursor shifts it; an entry inserted behind
// the cursor is called in this pass; a removed entry that was not called yet
// is not called; an entry moved by SetPriority keeps its mark, so it is called
// at most once per pass wherever it moves; a task that removes itself from
// inside its own Update or Draw ends its call normally and the pass goes on
// with the entry behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/script_object.h"

namespace rv::player {

class FrameTaskList {
public:
    // Inserts behind every entry of lower or equal priority (clamped to
    // 0..255), calling OnFrameTaskAdded just before.
    void Add(ScriptObject* task, int32_t priority);
    // Takes out every entry holding `task` (it may be registered more than
    // once), so that none is left to call it once it is destroyed; false when
    // there is none.
    bool Remove(ScriptObject* task);
    // Moves the first entry holding `task` behind the entries of its new
    // priority; false when there is none.
    bool SetPriority(ScriptObject* task, int32_t priority);
    // Calls Update (or Draw) on every entry until `stop` becomes true.
    void UpdatePass(const bool& stop) { Pass(&ScriptObject::Update, stop); }
    void DrawPass(const bool& stop) { Pass(&ScriptObject::Draw, stop); }
    void Clear() { entries_.clear(); }
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        ScriptObject* task;
        uint8_t priority;
        uint32_t calledInPass;  // number of the last pass that called it
    };
    void Insert(const Entry& entry, bool callHook);
    int Find(ScriptObject* task) const;
    void Erase(int index);
    void Pass(void (ScriptObject::*call)(), const bool& stop);

    std::vector<Entry> entries_;
    int cursor_ = -1;  // entry being called by a running pass, -1 outside passes
    uint32_t pass_ = 0;
};

}  // namespace rv::player
