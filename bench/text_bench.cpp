// The text engine in a frame loop: the same 40-character line laid out and
// drawn every frame, as a text box or a layout page does, with the glyphs
// drawn from atlas textures by SDL's software renderer onto a surface.
// Counters: glyphs rasterised and atlas pages uploaded after the first
// frame (both should stay 0: the glyph cache holds every glyph once drawn).
// The cold case opens a new font each time, so every glyph is rasterised.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/text/text_engine.h"
#include "graphics/text/text_layout.h"
#include "platform/text.h"

namespace {

using namespace rv::graphics::text;

// 40 characters: kana, kanji, punctuation and English, as a novel line has.
const std::string kLine = rv::platform::Utf8ToCp932("今日は良い天気ですね。「そうですね」Hello, text engine 123");
// Centred on the screen, as a layout page's text.
constexpr TextRect kLineRect{0, 260, 1024, 340};
constexpr unsigned kLineFormat = kFormatCenter | kFormatVCenter | kFormatNoClip;
const std::string kFace = rv::platform::Utf8ToCp932("HGP創英角ﾎﾟｯﾌﾟ体");

// A renderer's side of the glyph cache: one texture per atlas page, brought
// up to date when the page's version changes.
class AtlasTextures {
public:
    explicit AtlasTextures(SDL_Renderer* renderer) : renderer(renderer) {}
    ~AtlasTextures() {
        for (auto& [page, t] : textures_) SDL_DestroyTexture(t.texture);
    }
    SDL_Texture* Texture(AtlasPage& page, int index) {
        Entry& t = textures_[index];
        if (t.version == page.Version()) return t.texture;
        int w = 0, h = 0;
        if (t.texture) SDL_QueryTexture(t.texture, nullptr, nullptr, &w, &h);
        if (w != page.Width() || h != page.Height()) {
            if (t.texture) SDL_DestroyTexture(t.texture);
            t.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, page.Width(),
                                          page.Height());
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            Upload(page, t.texture, {0, 0, page.Width(), page.Height()});
        } else {
            Upload(page, t.texture, page.Dirty());
        }
        page.ClearDirty();
        t.version = page.Version();
        ++uploads;
        return t.texture;
    }
    SDL_Renderer* renderer;
    int64_t uploads = 0;

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
    };
    void Upload(const AtlasPage& page, SDL_Texture* texture, const PixelRect& area) {
        if (area.Empty()) return;
        pixels_.resize(std::size_t(area.width) * std::size_t(area.height));
        ExpandToArgb(page, area, false, pixels_.data(), area.width * 4);
        SDL_Rect rect{area.x, area.y, area.width, area.height};
        SDL_UpdateTexture(texture, &rect, pixels_.data(), area.width * 4);
    }
    std::map<int, Entry> textures_;
    std::vector<uint32_t> pixels_;
};

// One frame's text: the line laid out and one textured quad per glyph;
// false when the renderer refused to draw.
bool DrawLine(Font& font, AtlasTextures& textures, TextLayout& layout, std::vector<SDL_Vertex>& vertices,
              std::vector<int>& indices) {
    LayOutText(font, kLine, kLineRect, kLineFormat, layout);
    for (int p = 0; p < font.Atlas().PageCount(); ++p) {
        AtlasPage& page = font.Atlas().Page(p);
        SDL_Texture* texture = textures.Texture(page, p);
        vertices.clear();
        indices.clear();
        const float pw = float(page.Width()), ph = float(page.Height());
        for (const GlyphQuad& q : layout.quads) {
            if (q.page != p) continue;
            int base = int(vertices.size());
            float x0 = float(q.x), y0 = float(q.y), x1 = float(q.x + q.width), y1 = float(q.y + q.height);
            float u0 = float(q.u) / pw, v0 = float(q.v) / ph;
            float u1 = float(q.u + q.width) / pw, v1 = float(q.v + q.height) / ph;
            SDL_Color white{255, 255, 255, 255};
            vertices.push_back({{x0, y0}, white, {u0, v0}});
            vertices.push_back({{x1, y0}, white, {u1, v0}});
            vertices.push_back({{x1, y1}, white, {u1, v1}});
            vertices.push_back({{x0, y1}, white, {u0, v1}});
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
        }
        if (!vertices.empty() && SDL_RenderGeometry(textures.renderer, texture, vertices.data(), int(vertices.size()),
                                                    indices.data(), int(indices.size())) != 0)
            return false;
    }
    return SDL_RenderFlush(textures.renderer) == 0;
}

// A software renderer drawing onto a 1024 × 600 surface: no display needed.
struct Screen {
    Screen() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Screen() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

void SameLineEveryFrame(benchmark::State& state) {
    TextEngine engine;
    std::unique_ptr<Font> font = engine.OpenFont(kFace, 32, 16, 900);
    Screen screen;
    if (!font || !screen.renderer) {
        state.SkipWithError("no font or no renderer");
        return;
    }
    AtlasTextures textures(screen.renderer);
    TextLayout layout;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    if (!DrawLine(*font, textures, layout, vertices, indices)) {  // the first frame fills the cache
        state.SkipWithError(SDL_GetError());
        return;
    }
    const uint64_t rasterised = font->RasterisedCount();
    const int64_t uploads = textures.uploads;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawLine(*font, textures, layout, vertices, indices));
    }
    state.counters["glyphs"] = double(layout.quads.size());
    state.counters["first_frame_rasterised"] = double(rasterised);
    state.counters["rasterised_after_first_frame"] = double(font->RasterisedCount() - rasterised);
    state.counters["uploads_after_first_frame"] = double(textures.uploads - uploads);
}
BENCHMARK(SameLineEveryFrame)->Unit(benchmark::kMicrosecond);

// The same line with the layout alone (what the text engine adds to a frame).
void SameLineLayoutOnly(benchmark::State& state) {
    TextEngine engine;
    std::unique_ptr<Font> font = engine.OpenFont(kFace, 32, 16, 900);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    TextLayout layout;
    LayOutText(*font, kLine, kLineRect, kLineFormat, layout);
    const uint64_t rasterised = font->RasterisedCount();
    for (auto _ : state) {
        LayOutText(*font, kLine, kLineRect, kLineFormat, layout);
        benchmark::DoNotOptimize(layout.quads.data());
    }
    state.counters["rasterised_after_first_frame"] = double(font->RasterisedCount() - rasterised);
}
BENCHMARK(SameLineLayoutOnly)->Unit(benchmark::kMicrosecond);

// Without the cache: a new font each time, so the line's glyphs are all
// rasterised (face lookup answered from the engine's memory).
void SameLineColdFont(benchmark::State& state) {
    TextEngine engine;
    TextLayout layout;
    for (auto _ : state) {
        std::unique_ptr<Font> font = engine.OpenFont(kFace, 32, 16, 900);
        LayOutText(*font, kLine, kLineRect, kLineFormat, layout);
        benchmark::DoNotOptimize(layout.quads.data());
    }
}
BENCHMARK(SameLineColdFont)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
