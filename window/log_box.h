// The LISTBOX script object. It carries no state: every LISTBOX object works
// on the one module-wide log, so handing each creation an object of its own
// acts as one shared instance while the player may destroy each freely.
#pragma once

#include "contract/script_object.h"

namespace rv::window {

class LogBox final : public ScriptObject {
public:
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;
};

}  // namespace rv::window
