// A settings text through the novel plug-in, as a script configures it: the
// file "a.ini" of the data's "ini" folder read by a QNNOVEL box and a QNIMAGE
// (each reads its own keys), over a few frames of their move and then
// finished, with text shown in the box and the pictures "a.png" and
// "b.png" in the data folder. The first bytes also go in directly
// (ConfigDirect), as a script's own string.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/graphics_rig.h"
#include "fuzz/targets.h"
#include "novel/method_ids.h"
#include "platform/png_file.h"

namespace rv::fuzz {

void RunSettings(const uint8_t* data, std::size_t size) {
    GraphicsRig& rig = GraphicsRig::Get();
    mkdir("dat", 0755);
    mkdir("dat/ini", 0755);
    mkdir("dat/Img", 0755);
    static bool pictures = false;
    if (!pictures) {
        platform::ArgbPicture a{64, 32, std::vector<uint32_t>(64 * 32, 0xFF3366CCu)};
        platform::ArgbPicture b{32, 64, std::vector<uint32_t>(32 * 64, 0x80FFFFFFu)};
        Require(platform::WritePng("dat/Img/a.png", a) && platform::WritePng("dat/Img/b.png", b),
                "cannot write the settings' pictures");
        pictures = true;
    }
    WriteInput("dat/ini/a.ini", data, size);
    std::string direct(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, kPayloadSize - 1));

    // The plug-in makes its objects frame tasks.
    for (int32_t classId : {novel::kNovelClass, novel::kImageClass}) {
        ScriptObject* object = rig.Create("QnNovel.rvl", classId, {});
        Require(object != nullptr, "the novel plug-in made no object");
        if (classId == novel::kNovelClass) test::Call(*object, novel::kSetText, {test::Str("abc\x82\xa0 def")});
        test::Call(*object, novel::kShow);
        test::Call(*object, novel::kConfig, {test::Str("a.ini"), test::Int(3)});
        rig.Frames(2);
        test::Call(*object, novel::kGetActive);
        test::Call(*object, novel::kFinish);
        rig.Frames(1);
        test::Call(*object, novel::kConfigDirect, {test::Str(direct), test::Int(0)});
        rig.Frames(1);
        test::Call(*object, novel::kHide);
        rig.Frames(1);
        rig.Delete(object);
    }
}

}  // namespace rv::fuzz
