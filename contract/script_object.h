// The base of every script class. The player owns objects it obtained from
// CreateObject and destroys them only through the virtual destructor, so each
// object is freed by the library that made it.
// The order of the virtual operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/argument_list.h"
#include "contract/value.h"

namespace rv {

class ScriptObject {
public:
    virtual ~ScriptObject() {}
    // Called by AddFrameTask just before the object joins the frame-task list.
    virtual void OnFrameTaskAdded() {}
    // Called right before the player destroys the object.
    virtual void ReleaseResources() {}
    // Once per frame while the object is a frame task, in priority order.
    virtual void Update() {}
    // Twice per frame (two draw passes) unless the frame's drawing is skipped.
    virtual void Draw() {}
    // Never called by the player.
    virtual void SpareHookA() {}
    // Runs one script method; fills `result` (or returns another Value that
    // stays valid until the object next runs). The player copies it at once.
    virtual Value* CallMethod(Value* result, int32_t method, ArgumentList* args) = 0;
    // Never called by the player.
    virtual bool IsBusy() { return false; }
    // Never called by the player.
    virtual void SpareHookB() {}
    // Asked by the save-state statement; both outputs arrive as null and 0.
    // The data stays owned by the object until the call returns and is written.
    virtual void GetSaveData(void** data, int32_t* size) { (void)data; (void)size; }
    // Gives back what GetSaveData stored, read from a state file.
    virtual void SetSaveData(const void* data, int32_t size) { (void)data; (void)size; }

    // Written by the player right after creation; read back by state files.
    int32_t ObjectId;
};

}  // namespace rv
