// Snapshot.rvl: a plug-in for whole runs of the novel plug-in that lets the
// script look at the back buffer (the frame just presented). Class 100
// "SNAPSHOT", not a frame task:
//   1 Pixel(x, y): the pixel as 0xAARRGGBB, or 0 without a back buffer
//   2 Save(name): writes the back buffer to <name>.png in the working folder
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contract/exports.h"
#include "contract/graphics_service.h"
#include "contract/host_services.h"
#include "contract/tables.h"

namespace {

rv::HostServices* host = nullptr;

bool ReadBackBuffer(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    auto* graphics =
        host ? static_cast<rv::GraphicsService*>(host->CallPluginExport("Pixmoor.rvl", 100)) : nullptr;
    rv::DeviceSurface* surface = graphics ? graphics->GetBackBuffer() : nullptr;
    if (!surface) return false;
    *width = surface->GetWidth();
    *height = surface->GetHeight();
    pixels->resize(std::size_t(*width) * std::size_t(*height));
    return surface->ReadPixels(pixels->data(), *width * 4);
}

class Snapshot final : public rv::ScriptObject {
public:
    rv::Value* CallMethod(rv::Value* result, int32_t method, rv::ArgumentList* args) override {
        *result = rv::Value::Integer(0);
        std::vector<uint32_t> pixels;
        int32_t width = 0, height = 0;
        if (!ReadBackBuffer(&pixels, &width, &height)) return result;
        if (method == 1) {
            const int32_t x = rv::Argument(args, 0).ToInteger(), y = rv::Argument(args, 1).ToInteger();
            if (x >= 0 && y >= 0 && x < width && y < height)
                *result = rv::Value::Integer(int32_t(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]));
        } else if (method == 2) {
            rv::Value name = rv::Argument(args, 0);
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                                SDL_PIXELFORMAT_ARGB8888);
            if (s) {
                IMG_SavePNG(s, (std::string(name.ToText()) + ".png").c_str());
                SDL_FreeSurface(s);
            }
        }
        return result;
    }
};

const rv::ClassRecord kClasses[] = {{"SNAPSHOT", 100}, {nullptr, 0}};
const rv::MethodRecord kMethods[] = {{"Pixel", 1}, {"Save", 2}, {nullptr, 0}};

}  // namespace

RVL_EXPORT(void, 1)(rv::HostServices* h) { host = h; }
RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }
RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }
RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList*) {
    if (classId != 100) return nullptr;
    try {
        return new Snapshot();
    } catch (...) {
        return nullptr;
    }
}
