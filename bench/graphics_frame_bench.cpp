// A typical changing frame of a novel page at 800 x 600, through the built
// Window.rvl and Pixmoor.rvl as the plug-ins above them draw: a background,
// two character pictures, a nine-part text box from buffers, the full-screen
// page target and five 80 x 80 glyph targets fading in, in both draw passes.
// Every frame the glyphs move on and every fourth frame one glyph is drawn
// into the page, so no frame equals the one before. Runs on the GL renderer
// (offscreen driver) and the software renderer (dummy driver).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contract/exports.h"
#include "contract/graphics_service.h"
#include "contract/window_service.h"
#include "graphics/device/device.h"
#include "graphics/device/sprite.h"
#include "graphics/fonts/font_entry.h"
#include "graphics/sdl/renderer_choice.h"
#include "graphics/sdl/sdl_backend.h"
#include "graphics/text/text_engine.h"
#include "platform/text.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/library.h"
#include "tests/support/fake_host.h"
#include "tests/support/values.h"

namespace {

using namespace rv;

// Plays the host for the plug-ins: when one asks for another's export, the answer comes from the
// libraries that Open loaded.
class RoutingHost final : public test::FakeHost {
public:
    void* CallPluginExport(const char* file, int32_t number) override {
        for (auto& [name, library] : libraries) {
            if (!platform::EqualsIgnoringCase(name, file)) continue;
            // Exports are found by number and called without arguments. An export that is not
            // there gives null, as does a file name not in the list.
            auto entry = reinterpret_cast<ServiceExport>(platform::FindExport(library, number));
            return entry ? entry() : nullptr;
        }
        return nullptr;
    }
    std::vector<std::pair<std::string, void*>> libraries;
};

// A picture file: `w` x `h` of `argb`, as a 32-bit TGA.
void WriteTga(const std::string& path, int w, int h, uint32_t argb) {
    std::vector<uint8_t> b(18, 0);
    b[2] = 2, b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
    // 32 bits a pixel; 0x28 says that 8 of them are alpha and that the top row comes first, so the
    // rows need no flipping.
    b[16] = 32, b[17] = 0x28;
    // Low byte first gives the blue, green, red, alpha order of TGA: 0xFF336699 is written as 99
    // 66 33 FF.
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(argb >> (8 * k)));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// The scene and all it needs, used in the order Open, host.RunFrame, Close. No destructor cleans
// up, so Close must run even when Open fails. The host keeps a pointer to `task`, so a Page must
// not move meanwhile.
struct Page {
    RoutingHost host;
    std::vector<ScriptObject*> objects;
    GraphicsService* graphics = nullptr;
    ImageObject *background = nullptr, *left = nullptr, *right = nullptr, *frame = nullptr;
    RenderTarget* page = nullptr;
    RenderTarget* glyphs[5] = {};
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    std::string folder;
    int frameCount = 0;

    bool Open() {
        folder = std::filesystem::temp_directory_path().string() + "/rv-frame-bench-" + std::to_string(getpid());
        WriteTga(folder + "/dat/Img/bg.tga", 800, 600, 0xFF336699u);
        WriteTga(folder + "/dat/Img/left.tga", 240, 400, 0xC0E0A070u);
        WriteTga(folder + "/dat/Img/right.tga", 240, 400, 0xC070A0E0u);
        WriteTga(folder + "/dat/Img/frame.tga", 48, 48, 0xA0202040u);
        // Pictures are asked for by bare name below, so the game folder must be the working folder
        // before the first LoadImage.
        std::filesystem::current_path(folder);
        for (const char* file : {"Window.rvl", "Pixmoor.rvl"}) {
            void* library = platform::LoadLibrary((std::string(RV_BIN_DIR) + "/PlugIn/" + file).c_str());
            if (!library) return false;
            reinterpret_cast<SetHostExport>(platform::FindExport(library, 1))(&host);
            host.libraries.emplace_back(file, library);
        }
        auto create = [&](void* library, test::Args args) {
            auto make = reinterpret_cast<CreateObjectExport>(platform::FindExport(library, 4));
            ScriptObject* object = make(100, &args);
            if (object) objects.push_back(object);
            return object;
        };
        create(host.libraries[0].second, {test::Int(800), test::Int(600)});
        graphics = static_cast<GraphicsService*>(create(host.libraries[1].second, {test::Int(1)}));
        if (!graphics || !graphics->GetDevice()) return false;
        background = graphics->LoadImage("bg.tga");
        left = graphics->LoadImage("left.tga");
        right = graphics->LoadImage("right.tga");
        frame = graphics->LoadImage("frame.tga");
        page = graphics->CreateRenderTarget(800, 600, false, SurfaceFormat::Argb8888);
        for (RenderTarget*& g : glyphs) g = graphics->CreateRenderTarget(80, 80, false, SurfaceFormat::Argb8888);
        GraphicsDevice* device = graphics->GetDevice();
        // Four by four vertices of 28 bytes: four floats, a 4-byte colour and two floats, as in
        // Vertex in FillFrameMesh. The format flags, that struct and the stride in Draw must
        // change together.
        vertices = device->CreateVertexBuffer(16 * 28, kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
        indices = device->CreateIndexBuffer(54 * 2, IndexFormat::Index16);
        if (!background || !left || !right || !frame || !page || !vertices || !indices) return false;
        FillFrameMesh(24, 380, 776, 580);
        auto* index = static_cast<uint16_t*>(indices->Lock(0, 0));
        for (int r = 0, n = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q) {
                // Cell (r, q) has its top left corner at vertex 4r + q, and the row below is 4
                // further on. For r = 1, q = 2 the triangles are 6 7 10 and 7 10 11; nine cells
                // fill the 54 indices.
                const uint16_t a = uint16_t(4 * r + q);
                for (uint16_t i : {a, uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 5)})
                    index[n++] = i;
            }
        indices->Unlock();
        for (RenderTarget* g : glyphs) DrawGlyphInto(g, 0, 0);
        task.page = this;
        host.AddFrameTask(&task, 50);
        return true;
    }

    // Writes the box's vertices. The borders stay 12 pixels wide at the sides and 8 high above and
    // below, and the middle takes the rest: for 24, 380, 776, 580 the columns lie at 24, 36, 764,
    // 776 and the rows at 380, 388, 572, 580.
    void FillFrameMesh(float l, float t, float r, float b) {
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
            float u, v;
        };
        auto* v = static_cast<Vertex*>(vertices->Lock(0, 0));
        const float xs[4] = {l, l + 12, r - 12, r}, ys[4] = {t, t + 8, b - 8, b};
        // Each third of the 48-pixel picture, 16 texels, is stretched over one band of the box;
        // rhw 1 goes with positions already in screen pixels.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                v[row * 4 + column] = {xs[column], ys[row], 0, 1, 0xFFFFFFFFu, column / 3.0f, row / 3.0f};
        vertices->Unlock();
    }

    // A stand-in glyph: a small square and its outline, as text would be.
    void DrawGlyphInto(RenderTarget* target, float x, float y) {
        if (!target->BeginRender()) return;
        // The 48-pixel picture at 0.75 covers 36 pixels from +4, and the white one at 0.6 about 29
        // from +6, so a dark rim is left around it.
        frame->DrawSprite({x + 4, y + 4, 0}, {0.75f, 0.75f, 1}, {0, 0, 0}, nullptr, 0, 0xFF000000u);
        frame->DrawSprite({x + 6, y + 6, 0}, {0.6f, 0.6f, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu);
        target->EndRender();
    }

    // Runs once for each draw pass of a frame. It reads frameCount but never changes it, so the
    // passes of one frame show the same picture.
    void Draw() {
        background->DrawSprite({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu);
        left->DrawSprite({60, 120, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu);
        right->DrawSprite({500, 100, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu);
        // The mesh below goes straight to the device, so the sprites before it must be flushed
        // first or the box could end up beneath them.
        graphics->FlushSprite();
        GraphicsDevice* device = graphics->GetDevice();
        device->SetVertexFormat(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
        frame->BindTexture();
        device->SetStreamSource(0, vertices, 0, 28);
        device->SetIndices(indices);
        device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 16, 0, 18);
        device->SetTexture(0, nullptr);
        device->SetVertexFormat(kFvfXyz | kFvfDiffuse | kFvfTex1);
        page->DrawSprite({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu);
        for (int k = 0; k < 5; ++k) {
            // Each glyph runs 6 frames ahead of the one before, in a cycle of 30. At frameCount
            // 15, glyph 0 has r = 0.5: alpha 127, 4.5 pixels off its place and 1.5 times as high.
            // r ends at 29/30 and then starts again from 0.
            const float r = float((frameCount + k * 6) % 30) / 30.0f;
            const Vector3 centre{16, 16, 0};
            glyphs[k]->DrawSprite({float(40 + 37 * k) + (1 - r) * 9, 400 + (1 - r) * 9, 0}, {1, 2 - r, 1}, {0, 0, 0},
                                  &centre, 0, uint32_t(255 * r) << 24 | 0xFFFFFFu);
        }
    }

    void Update() {
        ++frameCount;
        // Twenty columns 37 pixels apart, reused after 80 frames: frame 4 draws at x = 77, frame
        // 76 at 743, which still fits the 800-pixel page, and frame 80 at 40.
        if (frameCount % 4 == 0) DrawGlyphInto(page, float(40 + 37 * (frameCount / 4 % 20)), 400);
    }

    void Close() {
        if (vertices) vertices->Release();
        if (indices) indices->Release();
        // All objects let go of their resources before the first is deleted, since one may still
        // use another's.
        for (ScriptObject* o : objects) o->ReleaseResources();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            if (host.RemoveFrameTask(*it) == *it) delete *it;
        }
        // Drops the pointer to `task`, which is a member and must not be deleted.
        host.tasks.clear();
        // Only now: the objects' code, destructors included, lives in these libraries.
        for (auto it = host.libraries.rbegin(); it != host.libraries.rend(); ++it) platform::FreeLibrary(it->second);
        std::filesystem::current_path("/");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    struct Task final : ScriptObject {
        Page* page = nullptr;
        void Update() override { page->Update(); }
        void Draw() override { page->Draw(); }
        Value* CallMethod(Value* r, int32_t, ArgumentList*) override {
            *r = Value::Integer(0);
            return r;
        }
    } task;
};

void ChangingFrame(benchmark::State& state, const char* video, const char* renderer) {
    // Set before Open, because SDL reads its driver when video starts. The final 1 overwrites what
    // an earlier benchmark in this process has set.
    setenv("SDL_VIDEODRIVER", video, 1);
    setenv("RV_RENDERER", renderer, 1);
    Page page;
    if (!page.Open()) {
        state.SkipWithError("the page could not be made");
        page.Close();
        return;
    }
    for (auto _ : state) page.host.RunFrame();
    // Reading the back buffer waits until the renderer has drawn everything.
    std::vector<uint32_t> pixels(800 * 600);
    page.graphics->GetBackBuffer()->ReadPixels(pixels.data(), 800 * 4);
    benchmark::DoNotOptimize(pixels.data());
    state.SetLabel(renderer);
    page.Close();
}

// The same 40-character line of Japanese and one-byte text drawn every frame
// through a font of the pool: after the first frame nothing is rasterised or
// uploaded, and the pass equals the one on screen, so only the layout and
// the recording are paid. Counters: glyphs rasterised and frames presented
// after the first frame.
void SameLineEveryFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("RV_RENDERER", "software", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("text", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    {
        // The inner scope ends before the window is destroyed, so the renderer and all that hangs
        // on it go first.
        graphics::SdlBackend backend(graphics::CreateRenderer(window));
        graphics::Device device(backend);
        graphics::Sprite sprite(device);
        graphics::DrawContext context;
        context.device = &device;
        context.sprite = &sprite;
        graphics::text::TextEngine engine(1024);
        graphics::FontEntry font(context, engine);
        graphics::Texture* back = device.CreateTexture(800, 600, graphics::TextureKind::Target);
        font.CreateFontFace(16, platform::Utf8ToCp932("HGP創英角ﾎﾟｯﾌﾟ体").c_str());
        const std::string line = platform::Utf8ToCp932("今日は良い天気ですね。Hello, world 12345 あいうえおカキクケコ");
        auto frame = [&] {
            device.BeginFrame(back);
            device.Clear(kClearTarget, 0, 1.0f, 0);
            sprite.Begin(0);
            font.DrawText(line.c_str(), 20, 20, 0xFFFFFFFFu);
            sprite.End();
            device.EndFrame();
        };
        // This unmeasured frame rasterises the line's glyphs; the counts taken after it are the
        // baseline, so the first two counters show only what the loop added.
        frame();
        const uint64_t rasterised = font.Rasterised(), presents = device.Stats().presents;
        for (auto _ : state) frame();
        state.counters["rasterised_after_first"] = double(font.Rasterised() - rasterised);
        state.counters["presents_after_first"] = double(device.Stats().presents - presents);
        state.counters["glyphs_first_frame"] = double(rasterised);
        // The font gives back its textures while the device still exists.
        font.ReleaseTextures();
        device.DestroyTexture(back);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

BENCHMARK(SameLineEveryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ChangingFrame, gl, "offscreen", "opengl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChangingFrame, software, "dummy", "software")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
