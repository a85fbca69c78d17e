// DataList: a bounded list of script values, newest first. Items are full
// Value copies and keep their own type.
#pragma once

#include <cstdint>
#include <deque>

#include "contract/script_object.h"

namespace rv::default_plugin {

class DataList final : public ScriptObject {
public:
    // Capacity from argument 0 (ToInteger); none or 0 means 100. The capacity
    // is compared with the item count as an unsigned number, so a negative one
    // never fills.
    explicit DataList(ArgumentList* args);
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

private:
    Value Push(const Value& value);
    Value Get(int32_t index) const;

    std::deque<Value> items_;  // index 0 is the newest
    int32_t capacity_;
};

}  // namespace rv::default_plugin
