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

}  // namespace rv
