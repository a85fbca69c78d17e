// The layout plug-in on the real window and graphics plug-ins (software
// renderer, no display): opening and closing a page of 32 objects (the file
// read anew each time, its pictures found in the graphics pool), and one
// frame of a still page with idle hover effects (update step and both draw
// passes of the whole frame, which the device then finds unchanged).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "contract/exports.h"
#include "layout/panefold_object.h"
#include "platform/files.h"
#include "platform/library.h"
#include "tests/support/fake_host.h"

namespace {

namespace fs = std::filesystem;

// The plug-ins' exports reach the libraries loaded here.
class Host final : public rv::test::FakeHost {
public:
    void* CallPluginExport(const char* file, int32_t number) override {
        for (auto& [name, library] : libraries) {
            if (!rv::platform::EqualsIgnoringCase(name, file)) continue;
            auto entry = reinterpret_cast<rv::ServiceExport>(rv::platform::FindExport(library, number));
            return entry ? entry() : nullptr;
        }
        return nullptr;
    }
    std::vector<std::pair<std::string, void*>> libraries;
};

void SavePicture(const fs::path& path, int w, int h, uint32_t argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
    IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
}

// A menu page: 32 records of every kind but lists and texts' fonts aside.
std::string MenuPage() {
    std::string page = "1\nImage bg.png 0 0 0\n";
    for (int i = 0; i < 6; ++i) {
        const std::string y = std::to_string(60 + i * 60);
        page += "Action button.png 3 220 " + y + " 200 40\n&ActionColor 160 255 10\nClick item" +
                std::to_string(i) + "\nText Item" + std::to_string(i) + " 2 220 " + y + " 200 40 24\n";
    }
    page += "Image logo.png 0 20 20\n&AlwaysRotation 120\n#RECT 0 0 640 480\nRClick back\nTList 3 20 100 150 30 24 FFFFFF FFFF00\nPurImg logo.png 0 0 0\n"
            "OnMouse over\nImage logo.png 5 0 0\n";
    return page;
}

class Scene {
public:
    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("RV_RENDERER", "software", 1);
        setenv("RV_MESSAGE_LOG", "/dev/null", 1);
        folder_ = fs::temp_directory_path() / ("rv-layout-bench-" + std::to_string(getpid()));
        fs::create_directories(folder_ / "dat" / "Img");
        fs::create_directories(folder_ / "dat" / "Layout");
        SavePicture(folder_ / "dat/Img/bg.png", 640, 480, 0xFF203040u);
        SavePicture(folder_ / "dat/Img/button.png", 400, 40, 0xFF4080C0u);
        SavePicture(folder_ / "dat/Img/logo.png", 64, 64, 0xFFC08040u);
        std::FILE* f = std::fopen((folder_ / "dat/Layout/menu.txt").string().c_str(), "wb");
        const std::string text = MenuPage();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        old_ = fs::current_path();
        fs::current_path(folder_);

        for (const char* file : {"Window.rvl", "Pixmoor.rvl"}) {
            void* library = rv::platform::LoadLibrary((std::string(RV_BIN_DIR) + "/PlugIn/" + file).c_str());
            reinterpret_cast<rv::SetHostExport>(rv::platform::FindExport(library, 1))(&host_);
            host_.libraries.emplace_back(file, library);
        }
        window_ = Create(0, {rv::Value::Integer(640), rv::Value::Integer(480)});
        graphics_ = Create(1, {rv::Value::Integer(1)});
        rv::layout::LayoutServices services;
        services.host = &host_;
        services.graphics = static_cast<rv::GraphicsService*>(host_.CallPluginExport("Pixmoor.rvl", 100));
        layout_ = new rv::layout::PanefoldObject(services, "menu.txt");
        host_.AddFrameTask(layout_, 50);
    }
    ~Scene() {
        for (rv::ScriptObject* o : {static_cast<rv::ScriptObject*>(layout_), graphics_, window_}) o->ReleaseResources();
        for (rv::ScriptObject* o : {static_cast<rv::ScriptObject*>(layout_), graphics_, window_})
            if (host_.RemoveFrameTask(o) == o) delete o;
        host_.tasks.clear();
        for (auto it = host_.libraries.rbegin(); it != host_.libraries.rend(); ++it)
            rv::platform::FreeLibrary(it->second);
        fs::current_path(old_);
        fs::remove_all(folder_);
    }
    rv::layout::PanefoldObject& Layout() { return *layout_; }
    Host& HostOf() { return host_; }

private:
    rv::ScriptObject* Create(std::size_t library, std::vector<rv::Value> values) {
        struct List final : rv::ArgumentList {
            std::vector<rv::Value> v;
            int32_t Count() override { return int32_t(v.size()); }
            rv::Value* Get(rv::Value* out, int32_t i) override {
                *out = i >= 0 && i < Count() ? v[std::size_t(i)] : rv::Value::Integer(0);
                return out;
            }
        } args;
        args.v = std::move(values);
        auto create = reinterpret_cast<rv::CreateObjectExport>(
            rv::platform::FindExport(host_.libraries[library].second, 4));
        return create(100, &args);
    }

    fs::path folder_, old_;
    Host host_;
    rv::ScriptObject *window_ = nullptr, *graphics_ = nullptr;
    rv::layout::PanefoldObject* layout_ = nullptr;
};

void BM_OpenPageOf32Objects(benchmark::State& state) {
    Scene scene;
    scene.Layout().OpenPage(1);  // the pictures enter the pool
    if (scene.Layout().Pages().Slot(0).count != 32) state.SkipWithError("the page has not 32 objects");
    scene.Layout().Pages().CloseAll();
    for (auto _ : state) {
        scene.Layout().OpenPage(1);
        benchmark::DoNotOptimize(scene.Layout().Pages().Slot(0).count);
        state.PauseTiming();
        scene.Layout().Pages().CloseAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPageOf32Objects)->Unit(benchmark::kMicrosecond);

void BM_StillPageFrame(benchmark::State& state) {
    Scene scene;
    scene.Layout().OpenPage(1);
    scene.Layout().Pages().SkipTransitions();
    // The rotating logo would change every frame: this page stands still.
    scene.Layout().Pages().Slot(0).objects[26].effectFrames = 1 << 30;
    for (int i = 0; i < 3; ++i) scene.HostOf().RunFrame();
    for (auto _ : state) scene.HostOf().RunFrame();
}
BENCHMARK(BM_StillPageFrame)->Unit(benchmark::kMicrosecond);

// The same frame without the page: the still-page cost of the graphics
// plug-in alone.
void BM_FrameWithoutPage(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 3; ++i) scene.HostOf().RunFrame();
    for (auto _ : state) scene.HostOf().RunFrame();
}
BENCHMARK(BM_FrameWithoutPage)->Unit(benchmark::kMicrosecond);

// The layout's update step alone on that page, its hover effects idle.
void BM_StillPageUpdate(benchmark::State& state) {
    Scene scene;
    scene.Layout().OpenPage(1);
    scene.Layout().Pages().SkipTransitions();
    for (auto _ : state) scene.Layout().Update();
}
BENCHMARK(BM_StillPageUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
