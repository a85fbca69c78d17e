// The window and graphics plug-ins as the player loads them, for the targets
// that draw: Window.rvl and Pixmoor.rvl from the program folder, a WINDOW of
// 640 x 480 and the graphics object on the software renderer under SDL's
// dummy video driver, made once per process. Other plug-ins are loaded
// beside them on request. Resources are read from the dat folder of the
// working folder (the target's own, see RunTarget).
#pragma once

#include <cstdint>
#include <vector>

#include "contract/graphics_service.h"
#include "contract/script_object.h"
#include "contract/window_service.h"
#include "tests/support/plugin_host.h"
#include "tests/support/values.h"

namespace rv::fuzz {

class GraphicsRig {
public:
    static GraphicsRig& Get();

    // The library of the plug-in `file` (loaded with this host the first time).
    void* Library(const char* file);
    // An object of class `classId` made through the plug-in's export.
    ScriptObject* Create(const char* file, int32_t classId, test::Args args);
    // Deletes an object made here, as the player does: released, taken off
    // the frame tasks (which deletes it) or deleted.
    void Delete(ScriptObject* object);
    // Each frame: the window's events, then the update pass and both draw passes.
    void Frames(int count);
    // The mouse moved to (x, y) and, when `press`, pressed and released there.
    void Mouse(int32_t x, int32_t y, bool press);

    test::PluginHost host;
    GraphicsService* graphics = nullptr;
    WindowService* window = nullptr;

private:
    GraphicsRig();
    std::vector<ScriptObject*> kept_;  // the WINDOW and graphics objects
};

}  // namespace rv::fuzz
