// Reading method and constructor arguments: a missing list or index is an
// integer 0, as the player's own lists answer.
#pragma once

#include "contract/argument_list.h"
#include "contract/value.h"

namespace rv::window {

inline Value Argument(ArgumentList* args, int32_t index) {
    Value v = Value::Integer(0);
    if (args) args->Get(&v, index);
    return v;
}

inline int32_t ArgumentCount(ArgumentList* args) { return args ? args->Count() : 0; }

inline Value* Answer(Value* result, int32_t n) {
    *result = Value::Integer(n);
    return result;
}

}  // namespace rv::window
