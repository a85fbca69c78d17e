#include "default/data_list.h"

#include <algorithm>

#include "default/method_ids.h"

namespace rv::default_plugin {

namespace {

constexpr int32_t kDefaultCapacity = 100;

}  // namespace

DataList::DataList(ArgumentList* args) : capacity_(kDefaultCapacity) {
    if (args && args->Count() >= 1) {
        int32_t capacity = Argument(args, 0).ToInteger();
        if (capacity != 0) capacity_ = capacity;
    }
}

Value DataList::Push(const Value& value) {
    bool full = items_.size() >= std::size_t(uint32_t(capacity_));
    // Insert first: when that fails the list is left whole.
    items_.push_front(value);
    if (full) items_.pop_back();
    return items_.front();
}

Value DataList::Get(int32_t index) const {
    if (items_.empty()) return Value::Integer(0);
    // Any index past the end names the oldest item, any negative the newest.
    int64_t i = std::min<int64_t>(index, int64_t(items_.size()) - 1);
    return items_[std::size_t(std::max<int64_t>(i, 0))];
}

Value* DataList::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    // Nothing may leave the plug-in as an exception: a push that finds no
    // memory answers Integer 0 and leaves the list as it was.
    try {
        switch (method) {
            case kPush: *result = Push(Argument(args, 0)); break;
            case kSize: *result = Value::Integer(int32_t(items_.size())); break;
            case kGet: *result = Get(Argument(args, 0).ToInteger()); break;
            case kClear:
                std::deque<Value>().swap(items_);  // releases the storage too
                *result = Value::Integer(0);
                break;
            default: *result = Value::Integer(0); break;
        }
    } catch (...) {
        *result = Value::Integer(0);
    }
    return result;
}

}  // namespace rv::default_plugin
