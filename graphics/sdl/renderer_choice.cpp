#include "graphics/sdl/renderer_choice.h"

#include "graphics/sdl/gl_pinning.h"
#include "graphics/sdl/software_gl.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace rv::graphics {

namespace {

std::string Override() {
    const char* value = std::getenv("RV_RENDERER");
    return value ? value : "";
}

// Video drivers that offer GL contexts to windows.
bool DriverHasGl() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    for (const char* name : {"x11", "wayland", "offscreen", "kmsdrm"})
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

int DriverIndex(const char* name) {
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

SDL_Renderer* TryRenderer(SDL_Window* window, const char* name) {
    const int index = DriverIndex(name);
    if (index < 0) return nullptr;
    const uint32_t flags = std::strcmp(name, "software") == 0 ? SDL_RENDERER_SOFTWARE
                                                               : (SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (std::strcmp(name, "software") == 0) {
        // The software renderer draws into the window's surface; without this
        // SDL would put that surface on a GL texture and load the GL stack.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
    if (!renderer) return nullptr;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, name) != 0 ||
        !(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return renderer;
}

}  // namespace

uint32_t RendererWindowFlags() {
    const std::string choice = Override();
    if (choice == "software") return 0;
    // The context the first GL renderer tried asks for: OpenGL ES 2.0, or
    // OpenGL 2.1 with no profile.
    const bool es = choice == "opengles2";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);
    if (choice == "opengl" || choice == "opengles2") return SDL_WINDOW_OPENGL;
    return DriverHasGl() && !OnlySoftwareGl() ? SDL_WINDOW_OPENGL : 0;
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
    if (!window) return nullptr;
    // Batching stays on although each renderer is named by its index.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const std::string choice = Override();
    const bool gl = (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0 && choice != "software";
    const char* order[3] = {"opengl", "opengles2", "software"};
    if (choice == "opengles2") std::swap(order[0], order[1]);
    for (const char* name : order) {
        if (!gl && std::strcmp(name, "software") != 0) continue;
        SDL_Renderer* renderer = TryRenderer(window, name);
        if (!renderer) continue;
        if (std::strcmp(name, "software") == 0) return renderer;
        // A GL found to draw on the CPU only now gives way to the software
        // renderer, unless it was asked for.
        if (choice.empty() && CurrentGlIsSoftware()) {
            SDL_DestroyRenderer(renderer);
            return TryRenderer(window, "software");
        }
        PinGlLibraries();
        return renderer;
    }
    return nullptr;
}

}  // namespace rv::graphics
