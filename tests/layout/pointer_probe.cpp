// PointerProbe.rvl: a plug-in for whole runs of the layout plug-in. Class 100
// "POINTER" lets a script act as the player's user and look at the screen:
//   1 Move(x, y): the cursor moves to (x, y) on the main window
//   2 Click(x, y, button): the cursor moves there and the button (1 left,
//     3 right) is pressed and released
//   3 Pixel(x, y): the back buffer's pixel as the text AARRGGBB, or "none"
// Events go into SDL's queue, so the window plug-in's pump takes them as it
// takes a user's, after the script's slice.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "contract/exports.h"
#include "contract/graphics_service.h"
#include "contract/host_services.h"
#include "contract/tables.h"
#include "contract/window_service.h"

namespace {

rv::HostServices* host = nullptr;

template <typename Service>
Service* Find(const char* file) {
    return host ? static_cast<Service*>(host->CallPluginExport(file, 100)) : nullptr;
}

int32_t Arg(rv::ArgumentList* args, int32_t i) { return rv::Argument(args, i).ToInteger(); }

uint32_t WindowId() {
    auto* window = Find<rv::WindowService>("Window.rvl");
    auto* handle = window ? static_cast<SDL_Window*>(window->GetWindowHandle()) : nullptr;
    return handle ? SDL_GetWindowID(handle) : 0;
}

void PushMotion(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void PushButton(bool down, int32_t x, int32_t y, int32_t button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    e.button.button = uint8_t(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

class Pointer final : public rv::ScriptObject {
public:
    rv::Value* CallMethod(rv::Value* result, int32_t method, rv::ArgumentList* args) override {
        *result = rv::Value::Integer(0);
        switch (method) {
            case 1: PushMotion(Arg(args, 0), Arg(args, 1)); break;
            case 2:
                PushMotion(Arg(args, 0), Arg(args, 1));
                PushButton(true, Arg(args, 0), Arg(args, 1), Arg(args, 2));
                PushButton(false, Arg(args, 0), Arg(args, 1), Arg(args, 2));
                break;
            case 3: *result = Pixel(Arg(args, 0), Arg(args, 1)); break;
            default: break;
        }
        return result;
    }

private:
    rv::Value Pixel(int32_t x, int32_t y) {
        auto* graphics = Find<rv::GraphicsService>("Pixmoor.rvl");
        rv::DeviceSurface* surface = graphics ? graphics->GetBackBuffer() : nullptr;
        const int32_t w = surface ? surface->GetWidth() : 0, h = surface ? surface->GetHeight() : 0;
        if (x < 0 || y < 0 || x >= w || y >= h) return rv::Value::String("none");
        pixels_.resize(std::size_t(w) * std::size_t(h));
        if (!surface->ReadPixels(pixels_.data(), w * 4)) return rv::Value::String("none");
        char text[16];
        std::snprintf(text, sizeof text, "%08X", pixels_[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
        return rv::Value::String(text);
    }
    std::vector<uint32_t> pixels_;
};

const rv::ClassRecord kClasses[] = {{"POINTER", 100}, {nullptr, 0}};
const rv::MethodRecord kMethods[] = {{"Move", 1}, {"Click", 2}, {"Pixel", 3}, {nullptr, 0}};

}  // namespace

RVL_EXPORT(void, 1)(rv::HostServices* h) { host = h; }
RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }
RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }
RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList*) {
    if (classId != 100 || !host) return nullptr;
    try {
        return host->AddFrameTask(new Pointer(), 50);
    } catch (...) {
        return nullptr;
    }
}
