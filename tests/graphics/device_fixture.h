// The device layer on a real SDL renderer (the case's video driver and
// renderer) over a hidden window, with its sprite batch.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "graphics/device/device.h"
#include "graphics/device/sprite.h"
#include "graphics/sdl/renderer_choice.h"
#include "graphics/sdl/sdl_backend.h"
#include "tests/graphics/graphics_fixture.h"

namespace rv::graphics {

class DeviceFixture : public ::testing::TestWithParam<test::RendererCase> {
protected:
    void OpenDevice(int width, int height) {
        setenv("SDL_VIDEODRIVER", GetParam().video, 1);
        setenv("RV_RENDERER", GetParam().renderer, 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("device", 0, 0, width, height, SDL_WINDOW_HIDDEN | RendererWindowFlags());
        ASSERT_NE(window_, nullptr);
        SDL_Renderer* renderer = CreateRenderer(window_);
        ASSERT_NE(renderer, nullptr);
        backend_ = std::make_unique<SdlBackend>(renderer);
        ASSERT_STREQ(backend_->Name(), GetParam().renderer);
        device_ = std::make_unique<Device>(*backend_);
        sprite_ = std::make_unique<Sprite>(*device_);
    }
    // After the test's own textures are gone.
    void CloseDevice() {
        sprite_.reset();
        device_.reset();
        backend_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("RV_RENDERER");
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlBackend> backend_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Sprite> sprite_;
};

}  // namespace rv::graphics
