// Arguments of a method call: a missing list, like a missing index, reads as
// Integer 0.
#pragma once

#include "contract/argument_list.h"

namespace rv::novel {

inline Value Argument(ArgumentList* args, int32_t index) {
    Value v = Value::Integer(0);
    if (args) args->Get(&v, index);
    return v;
}

inline int32_t ArgumentCount(ArgumentList* args) { return args ? args->Count() : 0; }

}  // namespace rv::novel
