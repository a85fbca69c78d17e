// Reading method arguments (the shared helpers of contract/argument_list.h)
// and answering integers.
#pragma once

#include "contract/argument_list.h"
#include "contract/value.h"

namespace rv::sound {

using rv::Argument;

inline Value* Answer(Value* result, int32_t n) {
    *result = Value::Integer(n);
    return result;
}

}  // namespace rv::sound
