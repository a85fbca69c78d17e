// The frame bracket: the begin task (priority 1, behind the graphics object)
// opens each draw pass, the end task (priority 254) closes and presents it.
// Both belong to the plug-in and stay registered for the run; without a
// graphics object they do nothing.
#pragma once

#include "contract/script_object.h"

namespace rv::graphics {

class BeginTask final : public ScriptObject {
public:
    void Draw() override;
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;
};

class EndTask final : public ScriptObject {
public:
    void Draw() override;
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;
};

// Registers both tasks with the host unless they are registered already.
void RegisterFrameTasks();

}  // namespace rv::graphics
