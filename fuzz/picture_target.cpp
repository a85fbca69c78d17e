// A picture file through the graphics plug-in's image loader, under every
// extension it reads (BMP, PNG, DDS, TGA): loaded whole, in cells and at a
// set size, then drawn in a frame (each way a picture is drawn) on the
// software renderer and released. Each input takes names no earlier input
// had, as the pool keeps released pictures under their names.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "contract/image_object.h"
#include "fuzz/graphics_rig.h"
#include "fuzz/targets.h"

namespace rv::fuzz {

namespace {

// Draws the pictures it holds in each draw pass.
class PictureDrawer final : public ScriptObject {
public:
    void Draw() override {
        const Matrix at = MatrixTranslation(10, 20, 0);
        for (ImageObject* image : images) {
            image->DrawImage(&at, 0xFFFFFFFFu);
            image->DrawCell(&at, 1, 0x80FFFFFFu);
            image->DrawRect(&at, 0xFFFFFFFFu, 1, 1, 7, 5);
            image->DrawSprite({30, 40, 0}, {1, 1, 1}, {0, 0, 45}, nullptr, 0, 0xFFFFFFFFu);
        }
    }
    Value* CallMethod(Value* result, int32_t, ArgumentList*) override {
        *result = Value::Integer(0);
        return result;
    }
    std::vector<ImageObject*> images;
};

}  // namespace

void RunPicture(const uint8_t* data, std::size_t size) {
    GraphicsRig& rig = GraphicsRig::Get();
    static unsigned serial = 0;
    ++serial;
    mkdir("dat", 0755);
    mkdir("dat/Img", 0755);

    PictureDrawer drawer;
    std::vector<std::string> files;
    for (const char* extension : {"bmp", "png", "dds", "tga"}) {
        const std::string name = "p" + std::to_string(serial) + "." + extension;
        files.push_back("dat/Img/" + name);
        WriteInput(files.back().c_str(), data, size);
        for (ImageObject* image : {rig.graphics->LoadImage(name.c_str()), rig.graphics->LoadImageCells(name.c_str(), 16, 8),
                                   rig.graphics->LoadImageSized(name.c_str(), 40, 30)}) {
            if (!image) continue;
            Require(image->GetWidth() > 0 && image->GetHeight() > 0, "a loaded picture has no size");
            drawer.images.push_back(image);
        }
    }
    if (!drawer.images.empty()) {
        rig.host.AddFrameTask(&drawer, 50);
        rig.Frames(1);
        rig.host.tasks.erase(std::find_if(rig.host.tasks.begin(), rig.host.tasks.end(),
                                          [&](const test::FakeHost::Task& t) { return t.object == &drawer; }));
    }
    for (ImageObject* image : drawer.images) image->ReleaseImage();
    for (const std::string& file : files) std::remove(file.c_str());
}

}  // namespace rv::fuzz
