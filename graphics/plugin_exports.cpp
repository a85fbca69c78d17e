// Pixmoor.rvl: the graphics device, screen modes, the frame bracket and the
// pooled pictures, fonts and cameras (PIXMOOR_INIT, which is also the
// plug-in's service), and what the main window needs of its renderer.
#include "contract/exports.h"
#include "contract/host_services.h"
#include "contract/tables.h"
#include "contract/window_renderer.h"
#include "graphics/frame_tasks.h"
#include "graphics/graphics_object.h"
#include "graphics/method_ids.h"
#include "graphics/module_state.h"
#include "graphics/pictures/dds_reader.h"
#include "graphics/sdl/renderer_choice.h"

namespace rv::graphics {

namespace {

const ClassRecord kClasses[] = {
    {"PIXMOOR_INIT", kGraphicsClass},
    {nullptr, 0},
};

const MethodRecord kMethods[] = {
    {"ScreenMode", kScreenMode}, {"Font", kFont}, {"ViewXYZ", kViewXYZ},
    {"ViewType", kViewType},     {"SetAspect", kSetAspect}, {nullptr, 0},
};

ModuleState moduleState;

class MainWindowRenderer final : public WindowRenderer {
public:
    uint32_t GetWindowFlags() override { return RendererWindowFlags(); }
    void OnWindowClosing(void* window) override {
        if (moduleState.current) moduleState.current->OnWindowClosing(window);
    }
} windowRenderer;

// Creation arguments: none, or a first one other than 0, is windowed; 0 is
// full screen, with the second argument (when given) as the aspect index.
ScriptObject* CreateGraphicsObject(ArgumentList* args) {
    if (moduleState.current || !moduleState.host) return nullptr;
    bool windowed = true;
    int32_t aspect = 0;
    const int32_t count = ArgumentCount(args);
    if (count >= 1) {
        Value first = Argument(args, 0);
        windowed = first.ToInteger() != 0;
        if (!windowed && count >= 2) {
            Value second = Argument(args, 1);
            aspect = second.ToInteger();
        }
    }
    auto* graphics = new GraphicsObject();
    moduleState.current = graphics;
    ScriptObject* object = moduleState.host->AddFrameTask(graphics, 1);
    RegisterFrameTasks();
    graphics->Initialise(windowed, aspect);
    return object;
}

}  // namespace

ModuleState& Module() { return moduleState; }

}  // namespace rv::graphics

RVL_EXPORT(void, 1)(rv::HostServices* host) {
    rv::graphics::PinBlockDecoder();
    rv::graphics::Module().host = host;
    rv::graphics::Module().tasksRegistered = false;
}

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return rv::graphics::kClasses; }

RVL_EXPORT(const rv::NameIdRecord*, 3)() { return rv::graphics::kMethods; }

RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList* args) {
    try {
        if (classId == rv::graphics::kGraphicsClass) return rv::graphics::CreateGraphicsObject(args);
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

RVL_EXPORT(void*, 100)() { return static_cast<rv::GraphicsService*>(rv::graphics::Module().current); }

// The service has the eighteen operations of the first contract.
RVL_EXPORT(int32_t, 101)() { return 18; }

RVL_EXPORT(void*, 102)() { return static_cast<rv::WindowRenderer*>(&rv::graphics::windowRenderer); }
