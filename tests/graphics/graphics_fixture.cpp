/*
 * Runs the window and graphics plug-ins inside a test host, in the test's own folder and with the
 * renderer of the current case. After SetUp a test opens the window, creates the graphics service,
 * adds drawers that paint during a frame, and reads the result through BackBuffer and PixelAt.
 * Objects made through Create are recorded in owned_, so that TearDown can dispose of them while
 * the libraries that hold their code are still loaded.
 */
#include "tests/graphics/graphics_fixture.h"

#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/library.h"

namespace rv::test {

void GraphicsTestBase::SetUp() {
    const RendererCase renderer = Renderer();
    // The environment is set before the libraries load, so whatever they read from it, early or
    // late, belongs to this case.
    setenv("SDL_VIDEODRIVER", renderer.video, 1);
    setenv("RV_RENDERER", renderer.renderer, 1);
    setenv("RV_MESSAGE_LOG", folder_.PathOf(".messages.log").c_str(), 1);
    oldFolder_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder_.Path());
    for (const char* file : {"Window.rvl", "Pixmoor.rvl"}) {
        void* library = platform::LoadLibrary((BinDir() + "/PlugIn/" + file).c_str());
        ASSERT_NE(library, nullptr) << file;
        auto setHost = reinterpret_cast<SetHostExport>(platform::FindExport(library, 1));
        ASSERT_NE(setHost, nullptr);
        setHost(&host_);
        host_.libraries.emplace_back(file, library);
    }
    // The indices follow the order of the load loop above; reordering its list would swap the two
    // handles.
    window_ = host_.libraries[0].second;
    graphics_ = host_.libraries[1].second;
}

void GraphicsTestBase::TearDown() {
    // Graphics first, as the player's shutdown releases every object before
    // destroying any.
    for (ScriptObject* object : owned_) object->ReleaseResources();
    // Newest first. An object is deleted here when the host hands back that same pointer; with
    // another answer it is left alone.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
        if (host_.RemoveFrameTask(*it) == *it) delete *it;
    }
    owned_.clear();
    host_.tasks.clear();
    for (auto it = host_.libraries.rbegin(); it != host_.libraries.rend(); ++it) platform::FreeLibrary(it->second);
    host_.libraries.clear();
    std::filesystem::current_path(oldFolder_);
    unsetenv("RV_RENDERER");
    unsetenv("RV_MESSAGE_LOG");
}

// Gives null when the library lacks export 4 or the export makes nothing; null is not recorded in
// owned_.
ScriptObject* GraphicsTestBase::Create(void* library, int32_t classId, Args args) {
    auto create = reinterpret_cast<CreateObjectExport>(platform::FindExport(library, 4));
    ScriptObject* object = create ? create(classId, &args) : nullptr;
    if (object) owned_.push_back(object);
    return object;
}

void GraphicsTestBase::Delete(ScriptObject* object) {
    // Forgotten first, so that TearDown does not release or delete the object a second time.
    std::erase(owned_, object);
    if (host_.RemoveFrameTask(object) == object) {
        object->ReleaseResources();
        delete object;
    }
}

WindowService* GraphicsTestBase::OpenWindow(int32_t width, int32_t height) {
    Create(window_, 100, {Int(width), Int(height)});
    windowService_ = static_cast<WindowService*>(host_.CallPluginExport("Window.rvl", 100));
    return windowService_;
}

GraphicsService* GraphicsTestBase::CreateGraphics(Args args) {
    ScriptObject* object = Create(graphics_, 100, std::move(args));
    service_ = static_cast<GraphicsService*>(host_.CallPluginExport("Pixmoor.rvl", 100));
    // Compared as ScriptObject pointers, since the cast may shift the address. Two nulls are equal
    // too, so a refused creation passes here and the caller must check the result.
    EXPECT_EQ(object, static_cast<ScriptObject*>(service_));
    return service_;
}

// Each task has its own allocation, so the returned reference and the host's pointer stay valid as
// more drawers are added.
TestTask& GraphicsTestBase::AddDrawer(std::function<void()> draw, int32_t priority) {
    drawers_.push_back(std::make_unique<TestTask>());
    drawers_.back()->draw = std::move(draw);
    host_.AddFrameTask(drawers_.back().get(), priority);
    return *drawers_.back();
}

std::vector<uint32_t> GraphicsTestBase::BackBuffer() {
    DeviceSurface* surface = service_ ? service_->GetBackBuffer() : nullptr;
    if (!surface) return {};
    std::vector<uint32_t> pixels(std::size_t(surface->GetWidth()) * std::size_t(surface->GetHeight()));
    EXPECT_TRUE(surface->ReadPixels(pixels.data(), surface->GetWidth() * 4));
    return pixels;
}

// Rows lie one after another: at width 320, (10, 2) is index 650. An index past the end throws,
// but x must stay below the width, as (320, 2) would read the first pixel of row 3.
uint32_t GraphicsTestBase::PixelAt(const std::vector<uint32_t>& pixels, int x, int y) const {
    DeviceSurface* surface = service_->GetBackBuffer();
    return pixels.at(std::size_t(y) * std::size_t(surface->GetWidth()) + std::size_t(x));
}

void GraphicsTestBase::SaveBackBuffer(const std::string& name) {
    const char* folder = std::getenv("RV_SAVE_PICTURES");
    DeviceSurface* surface = service_ ? service_->GetBackBuffer() : nullptr;
    if (!folder || !surface) return;
    std::vector<uint32_t> pixels = BackBuffer();
    // The SDL surface borrows the vector's memory, so pixels must outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), surface->GetWidth(), surface->GetHeight(), 32,
                                                        surface->GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
    IMG_SavePNG(s, (std::string(folder) + "/" + name + ".png").c_str());
    SDL_FreeSurface(s);
}

std::vector<std::string> GraphicsTestBase::Messages() const {
    std::vector<std::string> lines;
    std::ifstream in(folder_.PathOf(".messages.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void GraphicsTestBase::WritePicture(const std::string& name, const std::vector<uint8_t>& bytes) {
    folder_.Write("dat/Img/" + name, bytes);
}

::testing::AssertionResult Near(uint32_t expected, uint32_t actual, int tolerance) {
    // Compares blue, green, red and alpha separately: with tolerance 1, FFFE0100 matches FFFF0000,
    // though the whole numbers lie far apart.
    for (int shift = 0; shift < 32; shift += 8) {
        const int e = int((expected >> shift) & 0xFF), a = int((actual >> shift) & 0xFF);
        if (std::abs(e - a) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "expected %08X, got %08X (tolerance %d)", expected, actual, tolerance);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

std::string RendererName(const ::testing::TestParamInfo<RendererCase>& info) { return info.param.renderer; }

}  // namespace rv::test
