#include "novel/services.h"

#include "platform/heap.h"

namespace rv::novel {

namespace {

// Kept for the run, from export 1.
HostServices* host = nullptr;

}  // namespace

HostServices* Host() { return host; }
void SetHost(HostServices* services) { host = services; }

WindowService* Window() {
    return host ? static_cast<WindowService*>(host->CallPluginExport("Window.rvl", 100)) : nullptr;
}

GraphicsService* Graphics() {
    return host ? static_cast<GraphicsService*>(host->CallPluginExport("Pixmoor.rvl", 100)) : nullptr;
}

GraphicsDevice* Device() {
    GraphicsService* graphics = Graphics();
    return graphics ? graphics->GetDevice() : nullptr;
}

int32_t ClientWidth() {
    WindowService* window = Window();
    return window ? window->GetClientWidth() : 0;
}

int32_t ClientHeight() {
    WindowService* window = Window();
    return window ? window->GetClientHeight() : 0;
}

const char* ReadSettingsFile(const char* name, std::size_t* length) {
    *length = 0;
    if (!host) return nullptr;
    const std::string path = std::string("ini\\") + (name ? name : "");
    const char* text = static_cast<const char*>(host->ReadResourceShared(path.c_str()));
    // The shared buffer is a process-heap block: its size bounds the read
    // whether or not a zero byte follows the text.
    if (text) *length = platform::HeapSize(text);
    return text;
}

}  // namespace rv::novel
