/*
 * Implements a plug-in with one object type behind both class ids; the id passed to export 4
 * decides only whether the new object also becomes a frame task. Script calls arrive in
 * CallMethod, which works on the object's own saved bytes, answers from the arguments or passes
 * the request to the host. Export 1 must have set that host before a frame-task object is created
 * or a method that steers the host is called.
 */
#include "fuzz/stand_in_plugin.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "contract/exports.h"
#include "contract/script_object.h"

namespace rv::fuzz {

namespace {

HostServices* host = nullptr;

// The ids count up from 1, so kRemove is 8. A value inserted in the middle renumbers those after
// it, and scripts that call methods by number would reach different ones.
enum Method : int32_t { kKeep = 1, kSaved, kJump, kWait, kMoveTo, kCount, kArg, kRemove };

const ClassRecord kClasses[] = {{"STANDIN", kStandInClass}, {"PLAIN", kPlainClass}, {nullptr, 0}};
const MethodRecord kMethods[] = {{"Keep", kKeep}, {"Saved", kSaved},   {"Jump", kJump}, {"Wait", kWait},
                                 {"MoveTo", kMoveTo}, {"Count", kCount}, {"Arg", kArg},   {"Remove", kRemove},
                                 {nullptr, 0}};

class StandInObject final : public ScriptObject {
public:
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override {
        Value a = Argument(args, 0);
        *result = Value::Integer(0);
        switch (method) {
            case kKeep: {
                const char* text = a.ToText();
                // The terminating zero is not kept: "three" is stored as 5 bytes, and 5 is the
                // result.
                saved_.assign(text, text + std::strlen(text));
                *result = Value::Integer(int32_t(saved_.size()));
                break;
            }
            case kSaved: {
                // The bytes have no terminator, so they go through a string first. Restored data
                // may hold a zero byte, and the text then ends there.
                std::string text(saved_.begin(), saved_.end());
                *result = Value::String(text.c_str());
                break;
            }
            case kJump: host->JumpToLabel(a.ToText()); break;
            case kWait: host->SetWaitFrames(a.ToInteger()); break;
            case kMoveTo: host->SetScriptPosition(a.ToInteger()); break;
            case kCount: *result = Value::Integer(ArgumentCount(args)); break;
            // The index counts from 0 and is itself argument 0, so Arg(1, "x") gives "x" and
            // Arg(0) gives 0.
            case kArg: *result = Argument(args, a.ToInteger()); break;
            // The object may be gone when the call returns: nothing touches it after.
            case kRemove: host->RemoveFrameTask(this); break;
            default: break;
        }
        return result;
    }
    void GetSaveData(void** data, int32_t* size) override {
        // With nothing kept, the outputs stay as they were, so callers set them to null and 0
        // beforehand. Otherwise the pointer leads into saved_ and holds only until the data is
        // next replaced or the object is deleted.
        if (saved_.empty()) return;
        *data = saved_.data();
        *size = int32_t(saved_.size());
    }
    void SetSaveData(const void* data, int32_t size) override {
        // A size of 0 with a non-null pointer is accepted and empties the saved data.
        if (!data || size < 0) return;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        saved_.assign(bytes, bytes + size);
    }

private:
    std::vector<uint8_t> saved_;
};

}  // namespace

const ClassRecord* StandInClasses() { return kClasses; }
const MethodRecord* StandInMethods() { return kMethods; }

}  // namespace rv::fuzz

using namespace rv::fuzz;

RVL_EXPORT(void, 1)(rv::HostServices* services) { host = services; }

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }

RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }

RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList*) {
    if (classId != kStandInClass && classId != kPlainClass) return nullptr;
    auto* object = new (std::nothrow) StandInObject();
    if (object && classId == kStandInClass) return host->AddFrameTask(object, 50);
    return object;
}
