// Layout pages on the real window and graphics plug-ins: Window.rvl and
// Pixmoor.rvl are loaded as the player loads them (tests/graphics' fixture),
// Panefold objects are made from the layout library itself so that a test
// can look into their pages, and frames run as the main loop runs them, with
// mouse events injected into SDL's queue between frames.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "layout/panefold_object.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"

namespace rv::test {

class LayoutTestBase : public GraphicsTestBase {
protected:
    void SetUp() override;

    // Loads the built Panefold.rvl with the test's host; its library.
    void* LoadPanefoldPlugin();
    // A Panefold object for the layout file `file`, a frame task at 50.
    layout::PanefoldObject& NewPanefold(const std::string& file = "t.txt");
    // dat/Layout/<name> (or another folder).
    void WriteLayout(const std::string& name, const std::string& text, const std::string& folder = "Layout");
    // A picture of one colour in dat/Img.
    void WriteSolid(const std::string& name, int width, int height, uint32_t argb);

    // Events arrive between frames; the player pumps until the queue is empty.
    void Between(const std::vector<SDL_Event>& events);
    // The events, then one frame (updates, both draw passes).
    void Step(const std::vector<SDL_Event>& events = {});
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
    SDL_Event Motion(int x, int y) const;
    SDL_Event Button(bool down, uint8_t button, int x, int y) const;
    // The cursor moved to (x, y), pressed and released there.
    std::vector<SDL_Event> ClickAt(int x, int y, uint8_t button = SDL_BUTTON_LEFT) const;

    // Messages of the plug-in since the last call, without their caption
    // "[Panefold] ", line breaks as \n; other captions stay.
    std::vector<std::string> TakeMessages();

    layout::LayoutServices services_;
    uint32_t windowId_ = 0;
    std::size_t seenMessages_ = 0;
};

}  // namespace rv::test
