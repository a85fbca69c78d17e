// State of the graphics plug-in shared by its objects, one per loaded module.
#pragma once

namespace rv {
class HostServices;
}

namespace rv::graphics {

class GraphicsObject;

struct ModuleState {
    HostServices* host = nullptr;       // from export 1, valid for the run
    GraphicsObject* current = nullptr;  // the PIXMOOR_INIT object while it exists
    bool tasksRegistered = false;       // the frame bracket's tasks, once per host
};

ModuleState& Module();

}  // namespace rv::graphics
