// A GL that draws on the CPU gives way to SDL's software renderer unless
// RV_RENDERER names it; GL renderer names tell software rasterisers apart.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/sdl/renderer_choice.h"
#include "graphics/sdl/software_gl.h"

namespace rv::graphics {
namespace {

TEST(SoftwareGl, RendererNames) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Mesa X11 Software Rasterizer", true},
                 {"SWR (LLVM 6.0, 256 bits)", true},
                 {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                 {"", false},
                 {nullptr, false}};
    for (const auto& c : cases) EXPECT_EQ(IsSoftwareGlName(c.name), c.software) << (c.name ? c.name : "null");
}

class RendererChoiceOffscreen : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("RV_RENDERER");
    }
    // The name of the renderer CreateRenderer makes on a window with `flags`.
    std::string Made(uint32_t flags, bool* softwareGl = nullptr) {
        SDL_Window* window = SDL_CreateWindow("choice", 0, 0, 64, 32, SDL_WINDOW_HIDDEN | flags);
        if (!window) return "no window";
        SDL_Renderer* renderer = CreateRenderer(window);
        SDL_RendererInfo info{};
        std::string name = renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "none";
        if (softwareGl) *softwareGl = CurrentGlIsSoftware();
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        return name;
    }
};

TEST_F(RendererChoiceOffscreen, ASoftwareGlIsUsedOnlyWhenNamed) {
    setenv("RV_RENDERER", "opengl", 1);
    EXPECT_EQ(RendererWindowFlags(), uint32_t(SDL_WINDOW_OPENGL));
    bool softwareGl = false;
    ASSERT_EQ(Made(SDL_WINDOW_OPENGL, &softwareGl), "opengl");

    unsetenv("RV_RENDERER");
    // Told beforehand: the window is made without GL.
    EXPECT_EQ(RendererWindowFlags() == 0, OnlySoftwareGl());
    // Found on the GL window: the renderer is made again in software.
    EXPECT_EQ(Made(SDL_WINDOW_OPENGL), softwareGl ? "software" : "opengl");
    EXPECT_EQ(Made(RendererWindowFlags()), softwareGl ? "software" : "opengl");
}

}  // namespace
}  // namespace rv::graphics
