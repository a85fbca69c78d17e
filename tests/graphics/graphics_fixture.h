// Drives the built Window.rvl and Pixmoor.rvl together, as the player would:
// a recording host whose CallPluginExport reaches the loaded plug-ins, the
// WINDOW and PIXMOOR_INIT objects made through their exports, frames run
// as the main loop runs them, and the back buffer read back. Each test runs
// in a fresh game folder (pictures go to dat/Img) made the working folder.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "contract/exports.h"
#include "contract/graphics_service.h"
#include "contract/script_object.h"
#include "contract/window_service.h"
#include "tests/support/fake_host.h"
#include "tests/support/plugin_host.h"
#include "tests/support/game_folder.h"
#include "tests/support/values.h"

namespace rv::test {

// A frame task whose Update and Draw run what the test gives them.
class TestTask final : public ScriptObject {
public:
    void Update() override {
        if (update) update();
    }
    void Draw() override {
        if (draw) draw();
    }
    Value* CallMethod(Value* result, int32_t, ArgumentList*) override {
        *result = Value::Integer(0);
        return result;
    }
    std::function<void()> update, draw;
};

// Which video driver and renderer a test runs on, and how far its pixels
// may stray from exact values (the software renderer rounds loosely).
struct RendererCase {
    const char* video;
    const char* renderer;
    int tolerance;
};
inline void PrintTo(const RendererCase& c, std::ostream* out) { *out << c.renderer << " on " << c.video; }

class GraphicsTestBase : public ::testing::Test {
protected:
    // The video driver and RV_RENDERER value of this test.
    virtual RendererCase Renderer() const { return {"dummy", "software", 0}; }

    void SetUp() override;
    void TearDown() override;

    ScriptObject* Create(void* library, int32_t classId, Args args);
    void Delete(ScriptObject* object);
    WindowService* OpenWindow(int32_t width = 640, int32_t height = 480);
    // PIXMOOR_INIT with `args`; the service.
    GraphicsService* CreateGraphics(Args args = {Int(1)});
    // Adds a task at `priority` (50 unless given) whose Draw runs `draw`.
    TestTask& AddDrawer(std::function<void()> draw, int32_t priority = 50);
    // One frame: updates, then both draw passes.
    void Frame() { host_.RunFrame(); }
    // The back buffer as 0xAARRGGBB, row by row.
    std::vector<uint32_t> BackBuffer();
    uint32_t PixelAt(const std::vector<uint32_t>& pixels, int x, int y) const;
    // Saves the back buffer as <name>.png in RV_SAVE_PICTURES when that is set.
    void SaveBackBuffer(const std::string& name);
    // Lines the message service wrote in this test.
    std::vector<std::string> Messages() const;
    void WritePicture(const std::string& name, const std::vector<uint8_t>& bytes);

    PluginHost host_;
    GameFolder folder_;
    std::string oldFolder_;
    void* window_ = nullptr;   // Window.rvl
    void* graphics_ = nullptr;  // Pixmoor.rvl
    WindowService* windowService_ = nullptr;
    GraphicsService* service_ = nullptr;
    std::vector<ScriptObject*> owned_;
    std::vector<std::unique_ptr<TestTask>> drawers_;
};

// Colour channels of two pixels differ by at most `tolerance`.
::testing::AssertionResult Near(uint32_t expected, uint32_t actual, int tolerance);

// Pixel tests run on the GL reference renderers, OpenGL and OpenGL ES (bit
// for bit), and on the software renderer (within its tolerance).
class PixelTest : public GraphicsTestBase, public ::testing::WithParamInterface<RendererCase> {
protected:
    RendererCase Renderer() const override { return GetParam(); }
    int Tolerance() const { return GetParam().tolerance; }
};

inline const RendererCase kRenderers[] = {{"offscreen", "opengl", 0}, {"dummy", "software", 3}, {"offscreen", "opengles2", 0}};
std::string RendererName(const ::testing::TestParamInfo<RendererCase>& info);

}  // namespace rv::test
