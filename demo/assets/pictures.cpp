/*
 * Draws the pictures of a fixed table one after another and saves each under its file name,
 * stopping at the first that cannot be written, so files already written stay in the folder.
 */
#include "demo/assets/pictures.h"

#include <cstdio>

namespace rv::demo {

bool WritePictures(const std::string& folder) {
    struct Picture {
        const char* file;
        Canvas (*draw)();
        bool dither;  // wide gradients
    };
    // A new picture needs only a row here. Dithering is on for the three full backgrounds alone.
    static const Picture kPictures[] = {
        {"title.png", TitleSky, true},       {"dusk.png", Dusk, true},
        {"night.png", Night, true},          {"mio_smile.png", MioSmiling, false},
        {"mio_surprised.png", MioSurprised, false}, {"frame.png", Frame, false},
        {"wait.png", WaitMark, false},       {"button.png", TitleButton, false},
        {"small.png", SmallButton, false},   {"slot.png", SlotButton, false},
        {"panel.png", Panel, false},
        {"plate.png", NamePlate, false},     {"glow.png", TitleGlow, false},
        {"sparkle.png", TitleSparkle, false},
    };
    for (const Picture& picture : kPictures) {
        const std::string path = folder + "/" + picture.file;
        // The canvas is a temporary, freed before the next picture is drawn.
        if (!platform::WritePng(path, picture.draw().Picture(picture.dither))) {
            std::fprintf(stderr, "demo_assets: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace rv::demo
