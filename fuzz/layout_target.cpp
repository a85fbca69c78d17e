// A layout file through the layout plug-in, as a script drives it: a Panefold
// object of the loaded Panefold.rvl opens each page the file has a header for
// (and one it has not), one at a time and then all together, with the pictures "a.png" and
// "cells.png" in the data folder; each open page runs frames under a moving
// and clicking cursor, its values are read and set, and all pages close.
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "fuzz/graphics_rig.h"
#include "fuzz/targets.h"
#include "layout/layout_text.h"
#include "layout/method_ids.h"
#include "platform/png_file.h"

namespace rv::fuzz {

namespace {

constexpr std::size_t kMostPages = 32;  // pages opened per input

void WritePictures() {
    static bool written = false;
    if (written) return;
    mkdir("dat/Img", 0755);
    platform::ArgbPicture solid{100, 50, std::vector<uint32_t>(100 * 50, 0xFF3366CCu)};
    platform::ArgbPicture cells{64, 32, std::vector<uint32_t>(64 * 32, 0x80FFFFFFu)};
    Require(platform::WritePng("dat/Img/a.png", solid) && platform::WritePng("dat/Img/cells.png", cells),
            "cannot write the layout's pictures");
    written = true;
}

// The ids of the file's page headers, in order, each once.
std::vector<int32_t> PageIds(std::string_view text) {
    std::vector<int32_t> ids;
    std::size_t at = 0;
    layout::LayoutLine line;
    while (ids.size() < kMostPages && layout::ReadLayoutLine(text, &at, &line)) {
        if (!line.IsHeader()) continue;
        const int32_t id = line.Number(0);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

}  // namespace

void RunLayout(const uint8_t* data, std::size_t size) {
    GraphicsRig& rig = GraphicsRig::Get();
    mkdir("dat", 0755);
    mkdir("dat/Layout", 0755);
    WritePictures();
    WriteInput("dat/Layout/a.txt", data, size);

    std::vector<int32_t> ids = PageIds(std::string_view(reinterpret_cast<const char*>(data), size));
    ids.push_back(ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end()) + 1);  // a page it has not
    // The plug-in makes the object a frame task.
    ScriptObject* panefold = rig.Create("Panefold.rvl", layout::kPanefoldClass, {test::Str("a.txt")});
    Require(panefold != nullptr, "the layout plug-in made no Panefold");
    for (int32_t id : ids) {
        test::Call(*panefold, layout::kOpenPage, {test::Int(id)});
        rig.Mouse(20, 30, false);
        rig.Frames(1);
        rig.Mouse(60, 40, true);
        rig.Frames(1);
        test::Call(*panefold, layout::kSkip);
        rig.Frames(1);
        test::Call(*panefold, layout::kGetEvent);
        for (int32_t index : {0, 1, 31})
            for (int32_t flag : {0, 1}) test::Call(*panefold, layout::kGetValue, {test::Int(id), test::Int(index), test::Int(flag)});
        test::Call(*panefold, layout::kSetValue, {test::Int(id), test::Int(0), test::Str("cells.png"), test::Int(0)});
        test::Call(*panefold, layout::kSetValue, {test::Int(id), test::Int(1), test::Str("item"), test::Int(0)});
        rig.Frames(1);
        test::Call(*panefold, layout::kClosePage, {test::Int(-1)});
    }
    // Then all of them at once, past the table's limit when there are many.
    for (int32_t id : ids) test::Call(*panefold, layout::kOpenPage, {test::Int(id)});
    rig.Frames(2);
    rig.Delete(panefold);
}

}  // namespace rv::fuzz
