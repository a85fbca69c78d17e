// Argument lists and value helpers for calling plug-ins directly in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "contract/argument_list.h"
#include "contract/script_object.h"
#include "contract/value.h"

namespace rv::test {

inline Value Int(int32_t n) { return Value::Integer(n); }
inline Value Flt(float f) { return Value::Float(f); }
inline Value Str(const std::string& s) { return Value::String(s.c_str()); }

class Args final : public ArgumentList {
public:
    Args() = default;
    Args(std::initializer_list<Value> values) : values_(values) {}
    int32_t Count() override { return int32_t(values_.size()); }
    Value* Get(Value* out, int32_t index) override {
        *out = (index >= 0 && index < Count()) ? values_[std::size_t(index)] : Value::Integer(0);
        return out;
    }
    std::vector<Value> values_;
};

inline std::string TextOf(const Value& v) { return v.type == kString ? std::string(v.text) : std::string(); }

// Calls a method the way the player does: a result record with undefined
// content (here 0xCD bytes) that the object fills.
inline Value Call(ScriptObject& object, int32_t method, Args args = {}) {
    Value result;
    std::memset(&result, 0xCD, sizeof result);
    return *object.CallMethod(&result, method, &args);
}

// Call, for a method that answers an integer (a failed expectation otherwise).
inline int32_t IntOf(ScriptObject& object, int32_t method, Args args = {}) {
    Value v = Call(object, method, std::move(args));
    EXPECT_EQ(v.type, kInteger) << "method " << method;
    return v.integer;
}

}  // namespace rv::test
