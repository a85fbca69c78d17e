// The player's services for plug-ins, handed to every plug-in through its
// export 1 and valid until the plug-ins are unloaded at the end of the run.
// Every operation runs on the player's thread.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/script_object.h"

namespace rv {

class HostServices {
public:
    // 1. Sets the quit flag; the main loop ends at its next check.
    virtual void RequestQuit() = 0;
    // 2. The instance handle given to the player's entry.
    virtual void* GetInstance() = 0;
    // 3. Inserts `task` behind every task of lower or equal priority (clamped to
    //    0..255), after calling its OnFrameTaskAdded; returns `task`. Duplicates
    //    are allowed. The player does not own the task by this.
    virtual ScriptObject* AddFrameTask(ScriptObject* task, int32_t priority) = 0;
    // 4. When registered: ReleaseResources, destroy, take out; returns null.
    //    When not registered: nothing; returns `task`.
    virtual ScriptObject* RemoveFrameTask(ScriptObject* task) = 0;
    // 5. When registered: takes it out and inserts it again with the new
    //    priority (no hook called). Otherwise nothing.
    virtual void SetFrameTaskPriority(ScriptObject* task, int32_t priority) = 0;
    // 6. Calls export `number` (no arguments) of the plug-in whose file name
    //    equals `file` ignoring ASCII case; its result, or null.
    virtual void* CallPluginExport(const char* file, int32_t number) = 0;
    // 7. Reads a resource (packs first, then dat) into *buffer, allocating or
    //    growing it on the process heap; the buffer or null. The caller owns it.
    virtual void* ReadResource(const char* name, void** buffer) = 0;
    // 8. ReadResource into the store's shared buffer, valid until the next call.
    virtual void* ReadResourceShared(const char* name) = 0;
    // 9. Size in bytes of a resource, 0 when it is found nowhere.
    virtual uint32_t GetResourceSize(const char* name) = 0;
    // 10. Frames counted in the last whole second.
    virtual int32_t GetFps() = 0;
    // 11. Frame period in thirds of a millisecond, from the next pacing step.
    virtual void SetFramePeriod(int32_t period) = 0;
    // 12. True during a frame whose draw passes are skipped.
    virtual bool IsDrawSkipped() = 0;
    // 13. The virtual machine's current position (opaque).
    virtual int32_t GetScriptPosition() = 0;
    // 14. Pushes the position on the call stack, jumps to the label (or to the
    //    end with a message when it does not exist) and sets the wait count 0.
    virtual void JumpToLabel(const char* label) = 0;
    // 15. Continues the virtual machine from a position of GetScriptPosition.
    virtual void SetScriptPosition(int32_t position) = 0;
    // 16. Wait count: 0 runs the script in this frame's slice, above 0 waits
    //    that many frames, below 0 stops it until set again.
    virtual void SetWaitFrames(int32_t frames) = 0;
    // 17. Reads the raw variable block from a file in the game folder.
    virtual void LoadVariables(const char* file) = 0;
    // 18. Writes the raw variable block to a file in the game folder.
    virtual void SaveVariables(const char* file) = 0;
    // 19. ReadResource with the resource's length in bytes into *size (0 when
    //    nothing was read), from one lookup of the name. The buffer may be
    //    longer than the data; the bytes behind it are zero.
    virtual void* ReadResourceSized(const char* name, void** buffer, uint32_t* size) = 0;
    // 20. The number of the frame running: 0 in the run's first frame, one
    //    more after each frame's pacing (so events pumped while a frame paces
    //    carry that frame's number).
    virtual int32_t GetFrameNumber() = 0;

protected:
    ~HostServices() = default;
};

}  // namespace rv
