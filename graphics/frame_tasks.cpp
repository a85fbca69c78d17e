/*
 * Ties the graphics object to the host's frame: one task calls BeginStep and the other EndStep on
 * the object that is current at that moment, and both do nothing while there is none.
 */
#include "graphics/frame_tasks.h"

#include "contract/host_services.h"
#include "graphics/graphics_object.h"
#include "graphics/module_state.h"

namespace rv::graphics {

namespace {

BeginTask beginTask;
EndTask endTask;

Value* AnswerZero(Value* result) {
    *result = Value::Integer(0);
    return result;
}

}  // namespace

void BeginTask::Draw() {
    // Exceptions end here, so none reaches the caller of the task.
    try {
        if (GraphicsObject* graphics = Module().current) graphics->BeginStep();
    } catch (...) {
    }
}

void EndTask::Draw() {
    try {
        if (GraphicsObject* graphics = Module().current) graphics->EndStep();
    } catch (...) {
    }
}

Value* BeginTask::CallMethod(Value* result, int32_t, ArgumentList*) { return AnswerZero(result); }
Value* EndTask::CallMethod(Value* result, int32_t, ArgumentList*) { return AnswerZero(result); }

void RegisterFrameTasks() {
    ModuleState& module = Module();
    // Without a host the flag stays unset, so a later call can still register.
    if (module.tasksRegistered || !module.host) return;
    module.host->AddFrameTask(&beginTask, 1);
    module.host->AddFrameTask(&endTask, 254);
    module.tasksRegistered = true;
}

}  // namespace rv::graphics
