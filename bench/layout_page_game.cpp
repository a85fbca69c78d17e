// Lays out a game folder with a title page built from a layout file: a
// background, a logo that fades in, two buttons that light up under the
// cursor and a click area each; "start" opens a menu page over it (a panel,
// a turning star, a list, a picture at the cursor) and a right click closes
// it.
//   layout_page_game <folder> <bin folder> [frames]
// The run ends after `frames` frames (default 600).
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "player/opcodes.h"
#include "tools/script_builder/script_builder.h"

namespace fs = std::filesystem;
using rv::script::Int;
using rv::script::ScriptBuilder;
namespace op = rv::player::op;

namespace {

using Pixel = std::function<uint32_t(int x, int y)>;

// Saves the picture that `pixel` describes. Rows are found through the pitch, since SDL may pad
// them beyond 4 * w bytes. False when the surface or the PNG cannot be made.
bool SavePicture(const fs::path& path, int w, int h, const Pixel& pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = pixel(x, y);
    const bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Parts must be 0 to 255: they are not masked, so a larger one would change its neighbour.
uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// An oval of `colour` with a soft edge.
uint32_t Oval(int x, int y, int w, int h, uint32_t colour) {
    // Distances are scaled so that 1 is the rim whatever the shape. Below 0.9 the oval is solid,
    // then it fades: d = 0.95 gives 0.5, an alpha of 127.
    const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
    const double d = std::sqrt(dx * dx + dy * dy);
    const double alpha = d < 0.9 ? 1.0 : d < 1.0 ? (1.0 - d) * 10.0 : 0.0;
    return uint32_t(alpha * 255.0) << 24 | (colour & 0xFFFFFF);
}

// Two cells of 200 x 50: a button, and the same lit for the hover.
uint32_t Button(int x, int y, uint32_t face) {
    // x = 250 is column 50 of the lit cell, so both cells share one border and shading.
    const int cx = x % 200;
    const bool lit = x >= 200;
    if (cx < 3 || cx >= 197 || y < 3 || y >= 47) return lit ? Rgb(255, 230, 120) : Rgb(200, 200, 220);
    // Falls from 39 at y = 3 to 17 at y = 46 and so is never negative inside the border; only the
    // upper end needs a limit.
    const int shade = 40 - y / 2;
    const int r = int((face >> 16) & 0xFF) + shade + (lit ? 40 : 0), g = int((face >> 8) & 0xFF) + shade,
              b = int(face & 0xFF) + shade;
    return Rgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: layout_page_game <folder> <bin> [frames]\n");
        return 2;
    }
    const fs::path folder = argv[1], bin = argv[2];
    const int32_t frames = argc > 3 ? std::atoi(argv[3]) : 600;
    fs::create_directories(folder / "PlugIn");
    fs::create_directories(folder / "dat" / "Img");
    fs::create_directories(folder / "dat" / "Layout");
    for (const char* file : {"Tavoro.rvl", "Hubrel.rvl", "libplatform.so"}) {
        // create_symlink fails on a name that exists, so the old one goes first and the folder can
        // be laid out again.
        fs::remove(folder / file);
        fs::create_symlink(bin / file, folder / file);
    }
    // Copied, not linked, because the game folder is the folder of the running program.
    fs::copy_file(bin / "RunHeadless", folder / "RunHeadless", fs::copy_options::overwrite_existing);
    for (const char* file : {"Window.rvl", "Pixmoor.rvl", "Panefold.rvl"}) {
        fs::remove(folder / "PlugIn" / file);
        fs::create_symlink(bin / "PlugIn" / file, folder / "PlugIn" / file);
    }
    const fs::path img = folder / "dat" / "Img";
    // The first picture that fails ends the chain, and the program stops before layout and script
    // are written.
    const bool pictures =
        SavePicture(img / "title.png", 640, 480, [](int x, int y) { return Rgb(20 + x / 8, 30 + y / 6, 90 + y / 5); }) &&
        SavePicture(img / "logo.png", 300, 120, [](int x, int y) { return Oval(x, y, 300, 120, 0xF0C060); }) &&
        SavePicture(img / "start.png", 400, 50, [](int x, int y) { return Button(x, y, 0x305090); }) &&
        SavePicture(img / "options.png", 400, 50, [](int x, int y) { return Button(x, y, 0x507030); }) &&
        SavePicture(img / "panel.png", 400, 300, [](int x, int y) {
            return (x < 4 || x >= 396 || y < 4 || y >= 296) ? Rgb(230, 230, 240) : 0xC0101828u;
        }) &&
        SavePicture(img / "star.png", 80, 80, [](int x, int y) {
            // A cross of bars 15 pixels wide (33 to 47), cut to the oval, so that its turning
            // shows.
            const bool arm = std::abs(x - 40) < 8 || std::abs(y - 40) < 8;
            return arm ? Oval(x, y, 80, 80, 0xFFE080) : 0u;
        }) &&
        SavePicture(img / "cursor.png", 24, 24, [](int x, int y) { return Oval(x, y, 24, 24, 0xFF6060); });
    if (!pictures) return 1;

    // The words after Click and RClick come back to the script as events; it acts on start and
    // back.
    const std::string layout =
        "; title page: still until the cursor moves over a button\r\n"
        "1\r\n"
        "Image title.png 0 0 0\r\n"
        "Image logo.png 3 170 50\r\n"
        "Action start.png 0 220 240 200 50\r\n"
        "&ActionColor 170 255 8\r\n"
        "Click start\r\n"
        // "hajimeru" (start) in CP932, centred on the button.
        "Text \x82\xCD\x82\xB6\x82\xDF\x82\xE9 2 220 240 200 50 24 FFFFFF\r\n"
        "Action options.png 0 220 310 200 50\r\n"
        "&ActionAlpha 140 255 8\r\n"
        "Click options\r\n"
        "Text Options 2 220 310 200 50 24 FFFFC0\r\n"
        "\r\n"
        "; the menu over it\r\n"
        "2\r\n"
        "#Frame 20\r\n"
        "Image panel.png 1 120 90\r\n"
        "RClick back\r\n"
        "Image star.png 0 440 110\r\n"
        "&AlwaysRotation 90\r\n"
        "&AlwaysAlpha 120 255 30\r\n"
        "PurImg cursor.png 0 14 14\r\n"
        "TList 4 150 120 300 36 28 FFFFFF FFE060\r\n";
    // Binary mode, so the CP932 bytes and line ends are written as they are.
    std::FILE* file = std::fopen((folder / "dat/Layout/title.txt").string().c_str(), "wb");
    if (!file) return 1;
    std::fwrite(layout.data(), 1, layout.size(), file);
    std::fclose(file);

    // Plug-in positions: Window.rvl 1, Pixmoor.rvl 2, Panefold.rvl 3.
    ScriptBuilder s;
    const int32_t window = s.AddObjectSlot(), graphics = s.AddObjectSlot(), title = s.AddObjectSlot();
    rv::script::Variable count = s.AddInteger(), event = s.AddString();
    s.Do(s.Create(window, 1, 100, 1, {Int(640), Int(480)}));
    s.Do(s.Create(graphics, 2, 100, 2, {Int(1)}));
    s.Do(s.Create(title, 3, 100, 3, {s.Str("title.txt")}));
    s.Do(s.MethodCall(title, 100, {Int(1)}));
    s.Send(s.Str("ready"));
    s.Label("loop");
    s.Wait(Int(1));
    s.AddTo(ScriptBuilder::Var(count), Int(1));
    // Read once a frame and kept, so that both tests and the Send see the same event.
    s.Set(ScriptBuilder::Var(event), s.MethodCall(title, 103));
    s.If(s.Expr(op::Equal, ScriptBuilder::Var(event), s.Str("start")));
    s.Send(ScriptBuilder::Var(event));
    s.Do(s.MethodCall(title, 100, {Int(2)}));
    // The page is opened before its list is filled. The 6 is the list's index there: from 0, with
    // & lines counted and # lines not, panel 0, RClick 1, star 2, its two effects 3 and 4, PurImg
    // 5, TList 6.
    for (const char* item : {"New game", "Continue", "Settings"})
        s.Do(s.MethodCall(title, 107, {Int(2), Int(6), s.Str(item), Int(0)}));
    s.EndIf();
    // Closes page 2 only; the title page stays open beneath.
    s.If(s.Expr(op::Equal, ScriptBuilder::Var(event), s.Str("back")));
    s.Send(ScriptBuilder::Var(event));
    s.Do(s.MethodCall(title, 101, {Int(2)}));
    s.EndIf();
    // Tested last, so the final frame's event is still handled. With the default 600 the run ends
    // when count reaches 601.
    s.If(s.Expr(op::Greater, ScriptBuilder::Var(count), Int(frames)));
    s.EndRun();
    s.EndIf();
    s.Goto("loop");
    return s.WriteFile((folder / "Sorce.rvs").string()) ? 0 : 1;
}
