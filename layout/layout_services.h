// What a Panefold object reaches outside the plug-in: the host, the graphics
// service (looked up once, when the object is made) and the window service
// (looked up at each use, as it may come and go with its WINDOW object).
#pragma once

#include "contract/graphics_service.h"
#include "contract/host_services.h"
#include "contract/window_service.h"

namespace rv::layout {

struct LayoutServices {
    HostServices* host = nullptr;
    GraphicsService* graphics = nullptr;

    WindowService* Window() const {
        return host ? static_cast<WindowService*>(host->CallPluginExport("Window.rvl", 100)) : nullptr;
    }
};

}  // namespace rv::layout
