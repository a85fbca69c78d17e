/*
 * Runs a script's call sequences: argument records are evaluated by the machine and collected in
 * lists, then a creation or method call hands this object to the plug-in, which reads the top list
 * through Count and Get. An operand can itself be a call sequence, so RunCallSequence can be
 * re-entered, and the list stack keeps the nested arguments apart. Lookups go from slot to handle
 * to live_, and handles of cleared slots are recycled. Attach has to come first, since without an
 * image sequences yield zero and deletions do nothing.
 */
#include "player/object_binding.h"

#include "contract/exports.h"
#include "platform/library.h"
#include "platform/message.h"
#include "player/machine.h"
#include "player/messages.h"
#include "player/opcodes.h"
#include "player/script_image.h"

namespace rv::player {

namespace {

constexpr int32_t kSlotWords = int32_t(ScriptImage::kObjectSlotWords);

}  // namespace

ObjectBinding::ObjectBinding(HostServices& host, Machine& machine) : host_(host), machine_(machine) {}

// Forgets the table's objects without destroying them, so DestroyAll has to run before this, while
// the old image is still attached.
void ObjectBinding::Attach(ScriptImage* image, PluginLoader* loader) {
    image_ = image;
    loader_ = loader;
    live_.clear();
    freeHandles_.clear();
    depth_ = 0;
}

int32_t ObjectBinding::Count() { return depth_ ? int32_t(lists_[depth_ - 1].size()) : 0; }

Value* ObjectBinding::Get(Value* out, int32_t index) {
    // An index outside the list reads as Integer 0, so a plug-in may ask for more arguments than
    // the script passed.
    if (index >= 0 && index < Count()) *out = lists_[depth_ - 1][std::size_t(index)];
    else *out = Value::Integer(0);
    return out;
}

void ObjectBinding::PushList() {
    if (depth_ == lists_.size()) lists_.emplace_back();
    lists_[depth_++].clear();
}

void ObjectBinding::PopList() {
    if (depth_) --depth_;
}

ScriptObject* ObjectBinding::ObjectAt(int32_t slot) const {
    if (!image_) return nullptr;
    uint32_t handle = image_->ObjectHandle(slot);
    return (handle && handle <= live_.size()) ? live_[handle - 1] : nullptr;
}

// Reuses the handle freed last, otherwise extends the table. With two entries and nothing free,
// the new object goes to live_[2] and gets handle 3.
uint32_t ObjectBinding::NewHandle(ScriptObject* object) {
    if (!freeHandles_.empty()) {
        uint32_t handle = freeHandles_.back();
        freeHandles_.pop_back();
        live_[handle - 1] = object;
        return handle;
    }
    live_.push_back(object);
    return uint32_t(live_.size());
}

// Empties a slot. Its handle becomes free unless another slot still holds it
// (only a damaged script can copy handles) -- a handle is freed once.
void ObjectBinding::ClearSlot(int32_t slot) {
    uint32_t handle = image_->ObjectHandle(slot);
    // Zeroed before the scan below, which would otherwise find this slot itself still holding the
    // handle and never free it.
    image_->SetObjectHandle(slot, 0);
    if (!handle || handle > live_.size()) return;
    live_[handle - 1] = nullptr;
    // A handle listed twice would later be given to two objects.
    for (uint32_t h : freeHandles_)
        if (h == handle) return;
    for (int32_t s = 0; s + kSlotWords <= image_->ObjectSlotCount() * kSlotWords; s += kSlotWords)
        if (image_->ObjectHandle(s) == handle) return;
    freeHandles_.push_back(handle);
}

void ObjectBinding::RunCallSequence(int32_t first, Value* result) {
    *result = Value::Zero();
    if (!image_) return;
    // The depth on entry separates this sequence's lists from its caller's. For f(a, g(b)), a sits
    // in list 1 when g's sequence starts with base 1; b goes to list 2, and the end record returns
    // to depth 1, where g's result is appended after a.
    const std::size_t base = depth_;
    for (int32_t index = first;; ++index) {
        const Record& record = image_->Call(index);
        switch (record.opcode) {
            case call_op::FirstArgument: {
                Value v = machine_.EvaluateOperand(record.aKind, record.aValue);
                PushList();
                lists_[depth_ - 1].push_back(v);
                break;
            }
            case call_op::NextArgument: {
                Value v = machine_.EvaluateOperand(record.aKind, record.aValue);
                // No list of its own yet: without a new one the value would land in the caller's
                // list, or at index -1 when the stack is empty.
                if (depth_ == base) PushList();
                lists_[depth_ - 1].push_back(v);
                break;
            }
            case call_op::MethodCall:
                CallMethod(record.aKind, record.aValue, record.bKind, record.bValue != 0, result);
                break;
            case call_op::Create:
                if (!Create(record.aKind, record.aValue, record.bKind, record.bValue != 0, record.extra)) {
                    depth_ = base;
                    *result = Value::Integer(0);
                    return;
                }
                break;
            case call_op::EndSequence:
                // Lists a damaged sequence gathered but never used are dropped.
                depth_ = base;
                return;
            default:
                break;
        }
    }
}

void ObjectBinding::CallMethod(int32_t method, int32_t slot, int32_t elementRecord, bool gathered, Value* result) {
    ScriptObject* object = ObjectAt(slot);
    if (!object) {
        platform::ShowMessage("オブジェクトが削除されているか、作成されていない", kErrorCaption);
        if (gathered) PopList();
        return;
    }
    // A call without arguments still needs an empty list on top, or the method would see the
    // caller's arguments.
    if (!gathered) PushList();
    if (elementRecord != -1) {
        // The record yields the element's complete slot offset, which replaces `slot` and is not
        // added to it. The object is looked up after the evaluation, which may itself run calls.
        Value index = machine_.Evaluate(elementRecord);
        object = ObjectAt(index.ToInteger());
        if (!object) {
            platform::ShowMessage("オブジェクトが削除されているか、作成されていない", kErrorCaption);
            PopList();
            return;
        }
    }
    Value scratch = Value::Zero();
    // When the method returns null, the result of an earlier call in the sequence stays.
    if (const Value* returned = object->CallMethod(&scratch, method, this)) *result = *returned;
    PopList();
}

bool ObjectBinding::Create(int32_t position, int32_t classId, int32_t slot, bool gathered, int32_t objectId) {
    // A filled slot keeps its object, and a slot outside the object region
    // cannot take one.
    if (ObjectAt(slot) || !image_->IsObjectSlot(slot)) {
        // Success is reported, so the sequence goes on with the existing object and only the
        // arguments are dropped.
        if (gathered) PopList();
        return true;
    }
    if (!gathered) PushList();
    // Script positions count from 1, the loader's from 0.
    ModuleHandle module = loader_ ? loader_->GetModule(position - 1) : nullptr;
    auto create = reinterpret_cast<CreateObjectExport>(platform::FindExport(module, 4));
    ScriptObject* object = create ? create(classId, this) : nullptr;
    if (!object) {
        PopList();
        platform::ShowMessage("オブジェクトの作成に失敗しました…", kErrorCaption);
        host_.RequestQuit();
        return false;
    }
    if (image_->ObjectHandle(slot)) ClearSlot(slot);  // a handle left by an object destroyed elsewhere
    image_->SetObjectHandle(slot, NewHandle(object));
    object->ObjectId = objectId;
    PopList();
    return true;
}

void ObjectBinding::Delete(int32_t kind, int32_t value) {
    if (!image_) return;
    int32_t first, count;
    if (kind == operand::Object) {
        first = value;
        count = 1;
    } else if (kind == operand::ObjectArray) {
        const Record array = image_->Code(value);
        first = array.aValue;
        count = array.bValue;
    } else {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Computed in 64 bits so that a huge first slot or count from the script can't wrap round
        // and pass the range check.
        int64_t slot = int64_t(first) + int64_t(i) * kSlotWords;
        if (slot < 0 || slot + kSlotWords > int64_t(image_->ObjectSlotCount()) * kSlotWords) break;
        if (ScriptObject* object = ObjectAt(int32_t(slot))) {
            // A frame task is released and destroyed by RemoveFrameTask itself.
            if (host_.RemoveFrameTask(object)) Destroy(object);
        }
        // Also needed for a slot without a live object: it may still hold a stale handle, which is
        // recycled here.
        ClearSlot(int32_t(slot));
    }
}

void ObjectBinding::Destroy(ScriptObject* object) {
    // Cleared before the release, so lookups made meanwhile find no object. The slot keeps its
    // handle until ClearSlot recycles it.
    for (ScriptObject*& entry : live_)
        if (entry == object) entry = nullptr;
    object->ReleaseResources();
    delete object;
}

void ObjectBinding::DestroyAll() {
    if (!image_) return;
    const int32_t words = image_->ObjectSlotCount() * kSlotWords;
    std::vector<ScriptObject*> objects;
    for (int32_t slot = 0; slot + kSlotWords <= words; slot += kSlotWords) {
        ScriptObject* object = ObjectAt(slot);
        if (!object) continue;
        bool seen = false;
        // Slots with copied handles lead to the same object, which must be deleted only once.
        for (ScriptObject* o : objects) seen = seen || o == object;
        if (!seen) objects.push_back(object);
    }
    // Every object is released before any is destroyed.
    for (ScriptObject* object : objects) object->ReleaseResources();
    for (ScriptObject* object : objects) {
        for (ScriptObject*& entry : live_)
            if (entry == object) entry = nullptr;
        delete object;
    }
    // Numbering restarts at 1 once the table is empty, so a handle left in a slot would come to
    // name some new object.
    for (int32_t slot = 0; slot + kSlotWords <= words; slot += kSlotWords) image_->SetObjectHandle(slot, 0);
    live_.clear();
    freeHandles_.clear();
}

}  // namespace rv::player
