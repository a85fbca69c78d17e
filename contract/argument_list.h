// Arguments of one CreateObject or CallMethod call. Implemented by the player;
// valid only during the call that receives it.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/value.h"

namespace rv {

class ArgumentList {
public:
    // Number of arguments in the current list.
    virtual int32_t Count() = 0;
    // Copies argument `index` (from 0) into `out` and returns `out`; an index
    // outside 0..Count()-1 yields Integer 0.
    virtual Value* Get(Value* out, int32_t index) = 0;

protected:
    ~ArgumentList() = default;
};

// Argument `index` of a list that may be null: a missing list, like a missing
// index, reads as Integer 0. (Helpers, not operations of the interface.)
inline Value Argument(ArgumentList* args, int32_t index) {
    Value v = Value::Integer(0);
    if (args) args->Get(&v, index);
    return v;
}

inline int32_t ArgumentCount(ArgumentList* args) { return args ? args->Count() : 0; }

}  // namespace rv
