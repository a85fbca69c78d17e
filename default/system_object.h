// System: stateless script utilities (random numbers, opening files with
// their program, text measuring and shortening, file checks). The random
// state is shared by the whole plug-in and reseeded from the millisecond
// clock whenever a System is created, so two objects created in the same
// millisecond restart the same sequence.
#pragma once

#include "contract/script_object.h"

namespace rv::default_plugin {

class SystemObject final : public ScriptObject {
public:
    SystemObject();
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

private:
    void Run(Value* result, int32_t method, ArgumentList* args);
};

}  // namespace rv::default_plugin
