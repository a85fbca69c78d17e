// Resources that are missing, unreadable (no read permission, which binds
// even root here) or damaged, through whole runs of the player with the
// window, graphics, novel, layout and sound plug-ins: a layout page's
// picture, a layout file, a sound, a QNIMAGE picture and the fonts. Each
// fault shows the message it should and ends the run or lets it go on, as
// the plug-in's rules say; never a crash or a sanitizer report. The same
// script with the resource in place is the table's first row of each kind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "layout/method_ids.h"
#include "novel/method_ids.h"
#include "sound/method_ids.h"
#include "tests/graphics/picture_files.h"
#include "tests/sound/test_sounds.h"
#include "tests/support/game_folder.h"
#include "tools/script_builder/script_builder.h"

namespace rv {
namespace {

using script::Int;
using script::ScriptBuilder;
using Strings = std::vector<std::string>;

// The manager orders the PlugIn files by name, Z to A.
constexpr int32_t kWindow = 1, kSound = 2, kNovel = 3, kGraphics = 4, kLayout = 5;

enum class Resource { LayoutPicture, LayoutFile, Sound, NovelPicture, Font };
enum class Fault { None, Missing, Unreadable, Damaged };

const char* const kResourceNames[] = {"layout picture", "layout file", "sound", "novel picture", "font"};
const char* const kFaultNames[] = {"in place", "missing", "unreadable", "damaged"};

// The file the fault is done to, and its good bytes.
struct Target {
    std::string path;
    std::vector<uint8_t> bytes;
};

Target TargetOf(Resource resource) {
    const std::vector<uint8_t> picture = test::MakePng(32, 16, test::Solid(0xFF00FF00u));
    switch (resource) {
        case Resource::LayoutPicture:
        case Resource::NovelPicture: return {"dat/Img/a.png", picture};
        case Resource::LayoutFile: {
            const std::string text = "1\nImage a.png 0 10 10\nClick go\n";
            return {"dat/Layout/t.txt", std::vector<uint8_t>(text.begin(), text.end())};
        }
        case Resource::Sound: {
            test::Samples tone;
            for (int i = 0; i < 4800; ++i) tone.insert(tone.end(), {int16_t(i * 7), int16_t(-i * 7)});
            return {"dat/Wav/a.wav", test::WaveBytes(tone)};
        }
        case Resource::Font: {
            // A font configuration naming no font folder: no face can be had.
            const std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
            return {"fonts.conf", std::vector<uint8_t>(conf.begin(), conf.end())};
        }
    }
    return {};
}

// The script: the window and graphics objects, then what uses the resource,
// a frame, and "after" sent when the run went on.
ScriptBuilder Script(Resource resource, Fault fault) {
    ScriptBuilder s;
    const int32_t window = s.AddObjectSlot(), graphics = s.AddObjectSlot(), object = s.AddObjectSlot(),
                  manager = s.AddObjectSlot();
    s.Do(s.Create(window, kWindow, 100, 1, {Int(640), Int(480)}));
    s.Do(s.Create(graphics, kGraphics, 100, 2, {Int(1)}));
    switch (resource) {
        case Resource::LayoutPicture:
        case Resource::LayoutFile:
            s.Do(s.Create(object, kLayout, layout::kPanefoldClass, 3, {s.Str("t.txt")}));
            s.Do(s.MethodCall(object, layout::kOpenPage, {Int(1)}));
            break;
        case Resource::Sound:
            s.Do(s.Create(manager, kSound, sound::kSoundManageClass, 3));
            s.Do(s.Create(object, kSound, sound::kSoundClass, 4));
            s.Do(s.MethodCall(object, sound::kLoad, {Int(sound::kSeChannel), s.Str("a.wav")}));
            break;
        case Resource::NovelPicture:
            s.Do(s.Create(object, kNovel, novel::kImageClass, 3));
            s.Do(s.MethodCall(object, novel::kSetImage, {s.Str("a.png")}));
            s.Do(s.MethodCall(object, novel::kSetAlpha, {Int(255), Int(0)}));
            s.Do(s.MethodCall(object, novel::kShow));
            break;
        case Resource::Font:
            s.Do(s.Create(object, kNovel, novel::kNovelClass, 3));
            s.Do(s.MethodCall(object, novel::kConfigDirect,
                              {s.Str(fault == Fault::Missing ? "NovelFontName NoSuchFace\nNovelFontSize 32" : "NovelFontSize 32"),
                               Int(0)}));
            s.Do(s.MethodCall(object, novel::kSetText, {s.Str("abc")}));
            s.Do(s.MethodCall(object, novel::kShow));
            break;
    }
    s.Wait(Int(3));
    s.Send(s.Str("after"));
    s.EndRun();
    return s;
}

TEST(ResourceFaults, MissingUnreadableAndDamagedResourcesShowTheirMessageAndNeverCrash) {
    const std::string notFound = "[Panefold] 指定されたページが見つかりませんでした\\n[t.txt,1]";
    const std::string noSound = "[Error / Sound Load] サウンドがありません\\na.wav";
    struct Case {
        Resource resource;
        Fault fault;
        Strings messages;
        bool goesOn;  // the run reaches "after"
    } cases[] = {
        {Resource::LayoutPicture, Fault::None, {}, true},
        // A page's picture that cannot be loaded is shown by name and ends the run.
        {Resource::LayoutPicture, Fault::Missing, {"[Panefold] a.png"}, false},
        {Resource::LayoutPicture, Fault::Unreadable, {"[Panefold] a.png"}, false},
        {Resource::LayoutPicture, Fault::Damaged, {"[Panefold] a.png"}, false},
        {Resource::LayoutFile, Fault::None, {}, true},
        // A layout file that cannot be read has no pages.
        {Resource::LayoutFile, Fault::Missing, {notFound}, true},
        {Resource::LayoutFile, Fault::Unreadable, {notFound}, true},
        {Resource::Sound, Fault::None, {}, true},
        // A sound that cannot be read is shown and ends the run; one that
        // cannot be decoded ends it without a message.
        {Resource::Sound, Fault::Missing, {noSound}, false},
        {Resource::Sound, Fault::Unreadable, {noSound}, false},
        {Resource::Sound, Fault::Damaged, {}, false},
        // A QNIMAGE goes on without its picture.
        {Resource::NovelPicture, Fault::None, {}, true},
        {Resource::NovelPicture, Fault::Missing, {}, true},
        {Resource::NovelPicture, Fault::Unreadable, {}, true},
        {Resource::NovelPicture, Fault::Damaged, {}, true},
        // Text goes on without the face it names (missing), and without any
        // face at all (unreadable: the font configuration has none).
        {Resource::Font, Fault::None, {}, true},
        {Resource::Font, Fault::Missing, {}, true},
        {Resource::Font, Fault::Unreadable, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kResourceNames[int(c.resource)]) + " " + kFaultNames[int(c.fault)]);
        test::GameFolder game;
        game.AddEngine();
        for (const char* plugin : {"Window.rvl", "Sonvik.rvl", "QnNovel.rvl", "Pixmoor.rvl", "Panefold.rvl"})
            game.AddPlugin(plugin);
        // The layout file's picture is there unless it is the fault's.
        if (c.resource == Resource::LayoutFile) game.Write("dat/Img/a.png", TargetOf(Resource::LayoutPicture).bytes);
        if (c.resource == Resource::LayoutPicture) game.Write("dat/Layout/t.txt", TargetOf(Resource::LayoutFile).bytes);
        Target target = TargetOf(c.resource);
        test::RunOptions options;
        options.filePermissionsApply = true;
        if (c.resource == Resource::Font) {
            if (c.fault == Fault::Unreadable) {
                game.Write(target.path, target.bytes);
                options.environment["FONTCONFIG_FILE"] = game.PathOf(target.path);
            }
        } else if (c.fault != Fault::Missing) {
            if (c.fault == Fault::Damaged) {
                // The first bytes as they should be, then noise.
                for (std::size_t i = 8; i < target.bytes.size(); ++i) target.bytes[i] = uint8_t(i * 131 + 7);
            }
            game.Write(target.path, target.bytes);
            if (c.fault == Fault::Unreadable) ASSERT_EQ(chmod(game.PathOf(target.path).c_str(), 0), 0);
        }
        ASSERT_TRUE(Script(c.resource, c.fault).WriteFile(game.PathOf("Sorce.rvs")));
        const test::RunResult r = game.Run(options);
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_EQ(r.sent, c.goesOn ? Strings{"after"} : Strings{});
    }
}

}  // namespace
}  // namespace rv
