// Panefold.rvl through whole runs of the player with the window and graphics
// plug-ins: scripts built by the script builder open pages, and the test
// plug-in PointerProbe moves the cursor, clicks and reads the back buffer as
// a player's user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/method_ids.h"
#include "tests/graphics/picture_files.h"
#include "tests/support/game_folder.h"
#include "tools/script_builder/script_builder.h"

namespace rv {
namespace {

using script::Int;
using script::Operand;
using script::ScriptBuilder;
using Strings = std::vector<std::string>;

// The manager orders the PlugIn files by name, Z to A.
constexpr int32_t kWindowPosition = 1, kPointerPosition = 2, kGraphicsPosition = 3, kLayoutPosition = 4;
enum Pointer : int32_t { kMove = 1, kClick = 2, kPixel = 3 };
constexpr int32_t kLeft = 1, kRight = 3;

class LayoutRun : public testing::Test {
protected:
    LayoutRun() {
        game_.AddEngine();
        for (const char* plugin : {"Window.rvl", "Pixmoor.rvl", "Panefold.rvl"}) game_.AddPlugin(plugin);
        game_.Link(RV_POINTER_PROBE, "PlugIn/PointerProbe.rvl");
        line_ = s_.AddString();
        const int32_t window = s_.AddObjectSlot(), graphics = s_.AddObjectSlot();
        pointer_ = s_.AddObjectSlot();
        s_.Do(s_.Create(window, kWindowPosition, 100, 1, {Int(640), Int(480)}));
        s_.Do(s_.Create(graphics, kGraphicsPosition, 100, 2, {Int(1)}));
        s_.Do(s_.Create(pointer_, kPointerPosition, 100, 3));
    }

    int32_t NewLayout(const std::string& file) {
        const int32_t slot = s_.AddObjectSlot();
        s_.Do(s_.Create(slot, kLayoutPosition, layout::kPanefoldClass, ++ids_, {s_.Str(file)}));
        return slot;
    }
    Operand Call(int32_t slot, int32_t method, std::initializer_list<Operand> args = {}) {
        return s_.MethodCall(slot, method, args);
    }
    // Sends "<label> <value>".
    void Report(const std::string& label, Operand value) {
        s_.Set(ScriptBuilder::Var(line_), s_.Str(label + " "));
        s_.AddTo(ScriptBuilder::Var(line_), value);
        s_.Send(ScriptBuilder::Var(line_));
    }
    // A click at (x, y), the event it left in the next frame, and a frame
    // without a press (a press right after another is no click).
    void ClickAndReport(int32_t layout, int x, int y, int32_t button = kLeft) {
        s_.Do(Call(pointer_, kClick, {Int(x), Int(y), Int(button)}));
        s_.Wait(Int(1));
        Report("click " + std::to_string(x) + "," + std::to_string(y), Call(layout, layout::kGetEvent));
        s_.Wait(Int(1));
    }
    test::RunResult Play(const std::map<std::string, std::string>& environment = {}) {
        s_.WriteFile(game_.PathOf("Sorce.rvs"));
        test::RunOptions options;
        options.environment = environment;
        return game_.Run(options);
    }

    ScriptBuilder s_;
    test::GameFolder game_;
    script::Variable line_;
    int32_t pointer_ = 0;
    int32_t ids_ = 3;
};

constexpr uint32_t kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// A title page: a background, a button whose cell and brightness follow the
// cursor, its click area and a right click anywhere.
TEST_F(LayoutRun, ATitlePageWithAButton) {
    game_.Write("dat/Img/bg.png", test::MakePng(640, 480, test::Solid(0xFF202020u)));
    game_.Write("dat/Img/button.png", test::MakePng(200, 40, [](int x, int) { return x < 100 ? kBlue : kGreen; }));
    game_.Write("dat/Layout/title.txt",
                "; the title page\r\n"
                "1\r\n"
                "Image bg.png 0 0 0\r\n"
                "Action button.png 0 270 200 100 40\r\n"
                "&ActionColor 128 255 1\r\n"
                "Click start\r\n"
                "#All\r\n"
                "RClick back\r\n");
    const int32_t title = NewLayout("title.txt");
    Report("open", Call(title, layout::kOpenPage, {Int(1)}));
    Report("active", Call(title, layout::kActive));
    s_.Do(Call(title, layout::kSkip));
    s_.Do(Call(pointer_, kMove, {Int(10), Int(10)}));
    s_.Wait(Int(1));
    Report("idle", Call(pointer_, kPixel, {Int(300), Int(220)}));
    Report("background", Call(pointer_, kPixel, {Int(10), Int(10)}));
    s_.Do(Call(pointer_, kMove, {Int(369), Int(239)}));
    s_.Wait(Int(1));
    Report("hover", Call(pointer_, kPixel, {Int(300), Int(220)}));
    ClickAndReport(title, 269, 220);
    ClickAndReport(title, 270, 200);
    ClickAndReport(title, 369, 239);
    ClickAndReport(title, 370, 220);
    // Hidden right after the frame of a right click, the page keeps its event.
    s_.Do(Call(pointer_, kClick, {Int(370), Int(220), Int(kRight)}));
    s_.Wait(Int(1));
    s_.Do(Call(title, layout::kHide));
    s_.Wait(Int(2));
    Report("hidden", Call(title, layout::kGetEvent));
    Report("hidden pixel", Call(pointer_, kPixel, {Int(300), Int(220)}));
    s_.Do(Call(title, layout::kShow));
    s_.Wait(Int(1));
    Report("shown", Call(title, layout::kGetEvent));
    s_.EndRun();

    const test::RunResult r = Play({{"SDL_VIDEODRIVER", "offscreen"}, {"RV_RENDERER", "opengl"}});
    EXPECT_EQ(r.sent, (Strings{"open 0", "active 1", "idle FF000080", "background FF202020", "hover FF00FF00",
                               "click 269,220 ", "click 270,200 start", "click 369,239 start", "click 370,220 ",
                               "hidden back", "hidden pixel FF000000", "shown "}));
    EXPECT_EQ(r.messages, Strings{});
}

// Pages read from another folder, a damaged file and a page that cannot be
// found: messages, and the run goes on; a missing picture ends the run.
TEST_F(LayoutRun, FoldersDamageAndMissingPictures) {
    game_.Write("dat/Layout/menu.txt", "1\nClick one\n");
    game_.Write("dat/Options/menu.txt", "2\n#RECT 0 0 10 10\nClick two\n");
    game_.Write("dat/Layout/bad.txt", std::string("1\nOpenPage 1\n\x81\x00\xFF,,,\nImage\n", 24));
    game_.Write("dat/Layout/gone.txt", "1\nImage gone.png 0 0 0\nClick x\n");
    const int32_t menu = NewLayout("menu.txt"), bad = NewLayout("bad.txt"), gone = NewLayout("gone.txt");
    s_.Do(Call(menu, layout::kOpenPage, {Int(1)}));
    s_.Do(Call(menu, layout::kSetFolder, {s_.Str("Options")}));
    s_.Do(Call(menu, layout::kOpenPage, {Int(2)}));
    s_.Do(Call(menu, layout::kOpenPage, {Int(1)}));
    s_.Do(Call(menu, layout::kSkip));
    ClickAndReport(menu, 5, 5);
    ClickAndReport(menu, 50, 50);
    s_.Do(Call(bad, layout::kOpenPage, {Int(1)}));
    Report("bad", Call(bad, layout::kActive));
    s_.Do(Call(gone, layout::kOpenPage, {Int(1)}));
    s_.Wait(Int(1));
    Report("still running", Int(1));
    s_.EndRun();

    const test::RunResult r = Play();
    EXPECT_EQ(r.sent, (Strings{"click 5,5 two", "click 50,50 one", "bad 1"}));
    const std::string notFound = "[Panefold] 指定されたページが見つかりませんでした\\n[menu.txt,1]";
    const std::string limit = "[Panefold] 作成可能なページ数の\\n限界を超えました";
    EXPECT_EQ(r.messages, (Strings{notFound, limit, "[Panefold] gone.png"}));
}

}  // namespace
}  // namespace rv
