// The graphics object with the window: how the renderer is chosen and the
// window made for it, the frame bracket's tasks, screen modes headless, the
// window going first, and the PIXMOOR_INIT class.
#include <SDL.h>

#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"

namespace rv::test {
namespace {

enum : int32_t { kScreenMode = 100, kFont = 101, kViewXYZ = 102, kViewType = 103, kSetAspect = 104 };

SDL_Window* WindowOf(WindowService* w) { return static_cast<SDL_Window*>(w->GetWindowHandle()); }

std::string RendererOf(WindowService* w) {
    SDL_RendererInfo info{};
    SDL_Renderer* renderer = SDL_GetRenderer(WindowOf(w));
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
}

class RendererChoice : public PixelTest {};

TEST_P(RendererChoice, TheWindowIsMadeForItsRendererAndNeverMadeAgain) {
    ASSERT_NE(OpenWindow(320, 240), nullptr);
    SDL_Window* window = WindowOf(windowService_);
    const bool gl = std::string(Renderer().renderer) != "software";
    EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0, gl);
    ASSERT_NE(CreateGraphics(), nullptr);
    EXPECT_EQ(WindowOf(windowService_), window);
    EXPECT_EQ(RendererOf(windowService_), Renderer().renderer);
    EXPECT_EQ(service_->GetMaxTextureSize(), 2048);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(service_->WasDeviceReset());
    Frame();
    EXPECT_FALSE(service_->WasDeviceReset());

    // The frame bracket: the graphics object and the begin task at 1 (in that
    // order), the end task at 254.
    ASSERT_EQ(host_.tasks.size(), 4u);  // window, graphics, begin, end
    EXPECT_EQ(host_.tasks[1].object, static_cast<ScriptObject*>(service_));
    EXPECT_EQ(host_.tasks[1].priority, 1);
    EXPECT_EQ(host_.tasks[2].priority, 1);
    EXPECT_EQ(host_.tasks[3].priority, 254);
}

INSTANTIATE_TEST_SUITE_P(Renderers, RendererChoice, ::testing::ValuesIn(kRenderers), RendererName);

using GraphicsService_ = GraphicsTestBase;

TEST_F(GraphicsService_, FullScreenAndBackHeadless) {
    ASSERT_NE(OpenWindow(640, 480), nullptr);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("w.png", MakePng(2, 2, Solid(0xFFFFFFFFu)));
    ImageObject* white = service_->LoadImage("w.png");
    RenderTarget* target = service_->CreateRenderTarget(16, 16, false, SurfaceFormat::Argb8888);
    ASSERT_TRUE(white && target);
    AddDrawer([&] { white->DrawSprite({0, 0, 0}, {160, 120, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu); });
    Frame();

    service_->ChangeScreenMode(false, 0);
    EXPECT_FALSE(service_->IsWindowed());
    EXPECT_TRUE(service_->WasDeviceReset());
    // The dummy display's one mode, 1024 x 768, holds 640 x 480 at 4:3.
    DeviceSurface* back = service_->GetBackBuffer();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 1024);
    EXPECT_EQ(back->GetHeight(), 768);
    Frame();
    EXPECT_FALSE(service_->WasDeviceReset());
    // The game is scaled by 1.6: its left half covers 512 pixels.
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(0xFFFFFFFFu, PixelAt(pixels, 511, 383), 0));
    EXPECT_TRUE(Near(0xFF000000u, PixelAt(pixels, 513, 385), 0));
    // The cursor in game pixels.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(WindowOf(windowService_));
    motion.motion.x = 512, motion.motion.y = 384;
    SDL_PushEvent(&motion);
    for (int i = 0; i < 4; ++i) windowService_->PumpMessage();
    EXPECT_EQ(service_->GetScreenCursorX(), 320);
    EXPECT_EQ(service_->GetScreenCursorY(), 240);

    service_->ChangeScreenMode(true, 0);
    EXPECT_TRUE(service_->IsWindowed());
    back = service_->GetBackBuffer();
    EXPECT_EQ(back->GetWidth(), 640);
    EXPECT_EQ(back->GetHeight(), 480);
    int w = 0, h = 0;
    SDL_GetWindowSize(WindowOf(windowService_), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(service_->GetScreenCursorX(), 512);
    Frame();
    pixels = BackBuffer();
    EXPECT_TRUE(Near(0xFFFFFFFFu, PixelAt(pixels, 319, 239), 0));
    EXPECT_TRUE(Near(0xFF000000u, PixelAt(pixels, 320, 240), 0));
    EXPECT_TRUE(Messages().empty());
}

// A renderer that loses its device (as a full-screen one may) is reported by
// SDL as an event: the next present falls back to windowed and the window
// is put back in place.
TEST_F(GraphicsService_, ALostDeviceGoesBackToAWindow) {
    ASSERT_NE(OpenWindow(640, 480), nullptr);
    ASSERT_NE(CreateGraphics({Int(0)}), nullptr);
    EXPECT_FALSE(service_->IsWindowed());
    Frame();
    SDL_Event lost{};
    lost.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&lost);
    Frame();
    EXPECT_TRUE(service_->IsWindowed());
    int w = 0, h = 0;
    SDL_GetWindowSize(WindowOf(windowService_), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(service_->GetBackBuffer()->GetWidth(), 640);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(GraphicsService_, AWindowDeletedFirstLeavesGraphicsThatDrawNothing) {
    ASSERT_NE(OpenWindow(320, 240), nullptr);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("w.png", MakePng(2, 2, Solid(0xFFFFFFFFu)));
    ImageObject* white = service_->LoadImage("w.png");
    ASSERT_NE(white, nullptr);
    AddDrawer([&] { white->DrawSprite({0, 0, 0}, {10, 10, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu); });
    Frame();
    Delete(windowService_);
    windowService_ = nullptr;
    EXPECT_EQ(service_->GetDevice(), nullptr);
    EXPECT_EQ(service_->GetBackBuffer(), nullptr);
    Frame();
    EXPECT_EQ(service_->LoadImage("w.png"), nullptr);
    service_->ChangeScreenMode(false, 0);
    service_->FlushSprite();
    EXPECT_EQ(service_->GetScreenCursorX(), 0);
    Frame();
}

TEST_F(GraphicsService_, CreationArgumentsAndTheSecondObject) {
    struct Case {
        Args args;
        bool windowed;
    };
    ASSERT_NE(OpenWindow(640, 480), nullptr);
    for (Case c : {Case{{}, true}, Case{{Int(1)}, true}, Case{{Int(5), Int(0)}, true}, Case{{Int(0)}, false},
                   Case{{Int(0), Int(2)}, false}}) {
        ScriptObject* object = Create(graphics_, 100, c.args);
        ASSERT_NE(object, nullptr);
        auto* graphics = static_cast<GraphicsService*>(object);
        EXPECT_EQ(graphics->IsWindowed(), c.windowed);
        // One object at a time; other classes are none.
        EXPECT_EQ(Create(graphics_, 100, {}), nullptr);
        EXPECT_EQ(Create(graphics_, 101, {}), nullptr);
        EXPECT_EQ(graphics->IsWindowed(), c.windowed);
        Frame();
        Delete(object);
    }
    // The bracket's tasks are registered once however often the object is made.
    int bracket = 0;
    for (const FakeHost::Task& task : host_.tasks) bracket += task.priority == 1 || task.priority == 254;
    EXPECT_EQ(bracket, 2);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(GraphicsService_, ScriptMethods) {
    ASSERT_NE(OpenWindow(640, 480), nullptr);
    ASSERT_NE(CreateGraphics({Int(1)}), nullptr);
    auto call = [&](int32_t method, Args args = {}) { return IntOf(*service_, method, std::move(args)); };
    EXPECT_EQ(call(kScreenMode), 0);  // a toggle: full screen
    EXPECT_FALSE(service_->IsWindowed());
    EXPECT_EQ(call(kScreenMode), 1);
    EXPECT_EQ(call(kScreenMode, {Int(1)}), 1);
    EXPECT_EQ(call(kScreenMode, {Int(0)}), 0);
    EXPECT_EQ(call(kScreenMode, {Int(3)}), 1);
    EXPECT_EQ(call(kViewXYZ), 0);
    EXPECT_EQ(call(999), 0);

    // The view type is clamped to 0..1: 1 is orthographic.
    auto projection = [&] {
        Frame();
        Matrix m;
        service_->GetDevice()->GetTransform(TransformKind::Projection, &m);
        return m.m[2][3] == 0.0f ? 1 : 0;
    };
    EXPECT_EQ(projection(), 0);
    EXPECT_EQ(call(kViewType, {Int(7)}), 0);
    EXPECT_EQ(projection(), 1);
    EXPECT_EQ(call(kViewType, {Int(-3)}), 0);
    EXPECT_EQ(projection(), 0);

    // SetAspect: windowed, only kept for the next full-screen change; full
    // screen, a change of index changes the mode (the device is reset).
    Frame();
    EXPECT_EQ(call(kSetAspect, {Int(1)}), 0);
    EXPECT_FALSE(service_->WasDeviceReset());
    EXPECT_EQ(call(kScreenMode, {Int(0)}), 0);
    Frame();
    EXPECT_EQ(call(kSetAspect, {Int(1)}), 0);
    EXPECT_FALSE(service_->WasDeviceReset());
    EXPECT_EQ(call(kSetAspect, {Int(2)}), 0);
    EXPECT_TRUE(service_->WasDeviceReset());
    EXPECT_FALSE(service_->IsWindowed());

    // Font: the face of every font.
    FontObject* font = service_->GetFont(16);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(call(kFont, {Str("IPAGothic")}), 0);
    EXPECT_STREQ(font->GetFontDesc()->faceName, "IPAGothic");
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace rv::test
