// Script objects: the player's table of live objects, the argument-list stack,
// call sequences (creation and method calls) and the delete statement.
//
// Object slots hold handles, never pointers: word 3 of a slot is a 1-based
// index into the table of live objects (0 = none). A handle whose object was
// destroyed elsewhere (RemoveFrameTask) reads as an empty slot, so no path can
// reach a destroyed object. The player owns every object in the table and
// destroys it through its virtual destructor, after ReleaseResources.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/argument_list.h"
#include "contract/host_services.h"
#include "contract/plugin_loader.h"
#include "contract/script_object.h"

namespace rv::player {

class Machine;
class ScriptImage;

class ObjectBinding final : private ArgumentList {
public:
    ObjectBinding(HostServices& host, Machine& machine);
    ~ObjectBinding() = default;

    void Attach(ScriptImage* image, PluginLoader* loader);

    // Operand kind 5: runs the call sequence from call record `first` to its
    // end record; `result` is all zero unless a method call filled it.
    void RunCallSequence(int32_t first, Value* result);
    // The delete statement: kind 6 names one slot, kind 8 an object array.
    void Delete(int32_t kind, int32_t value);
    // Releases and destroys an object (RemoveFrameTask's second half); an
    // object of a slot leaves the table.
    void Destroy(ScriptObject* object);
    // Shutdown: ReleaseResources on every live object of the slots, then
    // destroys them all and clears the slots.
    void DestroyAll();
    // The live object of the slot at word offset `slot`, or null.
    ScriptObject* ObjectAt(int32_t slot) const;

private:
    int32_t Count() override;
    Value* Get(Value* out, int32_t index) override;

    void CallMethod(int32_t method, int32_t slot, int32_t elementRecord, bool gathered, Value* result);
    // False when the creation failed and the run must end.
    bool Create(int32_t position, int32_t classId, int32_t slot, bool gathered, int32_t objectId);
    void ClearSlot(int32_t slot);
    uint32_t NewHandle(ScriptObject* object);

    void PushList();
    void PopList();

    HostServices& host_;
    Machine& machine_;
    ScriptImage* image_ = nullptr;
    PluginLoader* loader_ = nullptr;

    std::vector<ScriptObject*> live_;  // handle h is live_[h - 1]; null when free or destroyed
    std::vector<uint32_t> freeHandles_;
    // Argument lists; lists above depth_ keep their storage for reuse.
    std::vector<std::vector<Value>> lists_;
    std::size_t depth_ = 0;
};

}  // namespace rv::player
