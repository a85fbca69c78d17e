/*
 * Looks the renderer up through the host on each call and keeps no pointer, so a missing host or
 * renderer means flags 0 and no notice.
 */
#include "window/renderer_link.h"

#include "contract/host_services.h"
#include "contract/window_renderer.h"
#include "window/module_state.h"

namespace rv::window {

namespace {

WindowRenderer* Renderer() {
    // StartRun stores this host; without one no lookup is made.
    HostServices* host = Module().host;
    return host ? static_cast<WindowRenderer*>(host->CallPluginExport("Pixmoor.rvl", 102)) : nullptr;
}

}  // namespace

uint32_t RendererWindowFlags() {
    WindowRenderer* renderer = Renderer();
    return renderer ? renderer->GetWindowFlags() : 0;
}

void NotifyRendererWindowClosing(void* window) {
    if (WindowRenderer* renderer = Renderer()) renderer->OnWindowClosing(window);
}

}  // namespace rv::window
