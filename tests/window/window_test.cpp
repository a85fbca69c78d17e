/*
 * Checks the built plug-in by calling its script methods by number and its service interface
 * directly, then comparing the outcome with what SDL reports and what the recording host
 * collected. Events take effect through Step, which pumps SDL's queue and then runs the window's
 * update; it works through window_, so a test sets that first, by OpenWindow or from the service
 * export. Tests that create the object without arguments examine the state before a window exists.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/window/window_fixture.h"

namespace rv::test {
namespace {

using WindowTest = WindowPluginTest;

SDL_Window* Sdl(WindowService* w) { return static_cast<SDL_Window*>(w->GetWindowHandle()); }

TEST_F(WindowTest, TablesNameEveryClassAndMethod) {
    const std::vector<std::pair<std::string, int32_t>> classes = {{"WINDOW", 100}, {"LISTBOX", 200}};
    // The comparison is by position, so the order of the rows counts as well as their contents.
    // Put and GetKey share id 200, and the spelling GetKeyUP is part of what scripts look up.
    const std::vector<std::pair<std::string, int32_t>> methods = {
        {"Open", 100}, {"Close", 101}, {"SetWindowName", 142}, {"CursorX", 110}, {"CursorY", 111},
        {"CursorZ", 112}, {"LeftUp", 120}, {"LeftDown", 121}, {"LeftClick", 122}, {"RightUp", 130},
        {"RightDown", 131}, {"RightClick", 132}, {"SetCursor", 140}, {"Active", 141}, {"Put", 200},
        {"GetKey", 200}, {"GetKeyDown", 201}, {"GetKeyUP", 202}, {"ShowFps", 143}, {"MessageBox", 144},
        {"ActiveDrag", 300}, {"NonActiveDrag", 301}, {"GetDragFileName", 302}};
    // A null name ends a table, and that closing record must carry id 0 as well.
    auto read = [](const NameIdRecord* r) {
        std::vector<std::pair<std::string, int32_t>> out;
        for (; r->name; ++r) out.emplace_back(r->name, r->id);
        EXPECT_EQ(r->id, 0);
        return out;
    };
    EXPECT_EQ(read(classes_()), classes);
    EXPECT_EQ(read(methods_()), methods);
}

TEST_F(WindowTest, CreationMakesOneCentredFixedWindow) {
    // With no window object alive the service export gives null, and an unknown class id creates
    // nothing.
    EXPECT_EQ(service_(), nullptr);
    EXPECT_EQ(Create(999), nullptr);
    WindowService* w = OpenWindow(640, 480);
    ASSERT_NE(w, nullptr);
    // Creation itself registers the object with the host as a frame task; TearDown and Delete rely
    // on that entry when they destroy it.
    ASSERT_EQ(host_.tasks.size(), 1u);
    EXPECT_EQ(host_.tasks[0].object, static_cast<ScriptObject*>(w));
    EXPECT_EQ(host_.tasks[0].priority, 0);

    SDL_Window* sdl = Sdl(w);
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(SDL_GetWindowFromID(windowId_), sdl);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Lumivane");
    int width = 0, height = 0, x = 0, y = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    SDL_Rect desktop;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
    SDL_GetWindowPosition(sdl, &x, &y);
    // On the fixture's 1024 x 768 desktop this is (1024 - 640) / 2 = 192, and y is (768 - 480) / 2
    // = 144.
    EXPECT_EQ(x, (desktop.w - 640) / 2);
    EXPECT_EQ(y, (desktop.h - 480) / 2);
    Uint32 flags = SDL_GetWindowFlags(sdl);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_EQ(w->IsWindowCreated(), 1);
    EXPECT_EQ(w->GetClientWidth(), 640);
    EXPECT_EQ(w->GetClientHeight(), 480);
    EXPECT_NE(w->GetInstanceHandle(), nullptr);

    // Only one window object, with or without arguments.
    EXPECT_EQ(Create(100), nullptr);
    EXPECT_EQ(Create(100, {Int(10), Int(10)}), nullptr);
    // A refused creation must not leave a second frame task behind.
    EXPECT_EQ(host_.tasks.size(), 1u);
}

TEST_F(WindowTest, DestroyingTheObjectRemovesWindowAndService) {
    WindowService* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    // Kept aside because the later OpenWindow overwrites windowId_.
    uint32_t id = windowId_;
    Delete(w);
    EXPECT_EQ(service_(), nullptr);
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
    // Destroying the object also shuts down SDL's video subsystem, so the OpenWindow that follows
    // proves that it can be started again in the same process.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    window_ = OpenWindow(200, 100);
    ASSERT_NE(window_, nullptr);
    EXPECT_NE(SDL_GetWindowFromID(windowId_), nullptr);
}

TEST_F(WindowTest, OpenCreatesOnceAndApplyWindowSizeResizes) {
    // Without arguments the object and its service exist, but no window does until Open is called.
    ScriptObject* object = Create(100);
    ASSERT_NE(object, nullptr);
    window_ = static_cast<WindowService*>(service_());
    ASSERT_EQ(static_cast<ScriptObject*>(window_), object);
    window_->ApplyWindowSize();  // no window yet: nothing
    EXPECT_EQ(window_->GetWindowHandle(), nullptr);

    // The height is passed as text and is converted: "200" gives a window 200 pixels high.
    EXPECT_EQ(CallInt(object, kOpen, {Int(320), Str("200")}), 1);
    SDL_Window* sdl = Sdl(window_);
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(window_->IsWindowCreated(), 1);
    // A second Open still returns 1 and keeps the same SDL window. It only stores the new client
    // size, so SDL reports 320 x 200 while GetClientWidth already says 800.
    EXPECT_EQ(CallInt(object, kOpen, {Int(800), Int(600)}), 1);
    EXPECT_EQ(Sdl(window_), sdl);
    int width = 0, height = 0, x = 0, y = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(window_->GetClientWidth(), 800);

    // This carries the stored size over to SDL and centres the window again: x becomes (1024 -
    // 800) / 2 = 112 and y becomes (768 - 600) / 2 = 84.
    window_->ApplyWindowSize();
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    SDL_Rect desktop;
    SDL_GetDisplayBounds(0, &desktop);
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(x, (desktop.w - 800) / 2);
    EXPECT_EQ(y, (desktop.h - 600) / 2);
}

// The close box, SDL's quit event and the script's Close each add one quit request at the host.
// The window stays in all three cases, since ending the run is left to the host.
TEST_F(WindowTest, CloseOnlyAsksToQuit) {
    ASSERT_TRUE(OpenWindow());
    SDL_Window* sdl = Sdl(window_);
    Step({WindowEvent(SDL_WINDOWEVENT_CLOSE)});
    EXPECT_EQ(host_.quitRequests, 1);
    EXPECT_EQ(Sdl(window_), sdl);
    EXPECT_EQ(SDL_GetWindowFromID(windowId_), sdl);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Step({quit});
    EXPECT_EQ(host_.quitRequests, 2);
    EXPECT_EQ(CallInt(window_, kClose), 1);
    EXPECT_EQ(host_.quitRequests, 3);
    EXPECT_EQ(SDL_GetWindowFromID(windowId_), sdl);
}

TEST_F(WindowTest, CaptionAndFrameRate) {
    // Before the window the name is not kept.
    ScriptObject* object = Create(100);
    EXPECT_EQ(CallInt(object, kSetWindowName, {Str("early")}), 1);
    EXPECT_EQ(CallInt(object, kOpen, {Int(320), Int(240)}), 1);
    window_ = static_cast<WindowService*>(service_());
    SDL_Window* sdl = Sdl(window_);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Lumivane");

    host_.fps = 58;
    EXPECT_EQ(CallInt(object, kShowFps, {Int(1)}), 0);
    window_->Update();
    // The part before the slash is empty: neither the name set too early nor the title the window
    // was created with counts as the caption.
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), " / FPS= 58");

    // CP932 in the script, UTF-8 in the title bar.
    EXPECT_EQ(CallInt(object, kSetWindowName, {Str("\x83\x51\x81\x5B\x83\x80")}), 1);
    // Setting the name changes the title at once, without the frame rate; the next Update appends
    // it again.
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "ゲーム");
    window_->Update();
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "ゲーム / FPS= 58");
    EXPECT_EQ(CallInt(object, kShowFps, {Int(0)}), 0);
    host_.fps = 12;
    window_->Update();
    // Switching the display off stops the rewriting but leaves the last title in place, so the new
    // rate of 12 never appears.
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "ゲーム / FPS= 58");

    // The caption keeps 127 bytes, the frame-rate title 135.
    const std::string longName(200, 'n');
    CallInt(object, kSetWindowName, {Str(longName)});
    EXPECT_EQ(std::string(SDL_GetWindowTitle(sdl)), std::string(127, 'n'));
    CallInt(object, kShowFps, {Int(1)});
    window_->Update();
    // The suffix " / FPS= " takes 8 bytes, and 127 + 8 = 135 fills the title, so the digits are
    // cut off.
    EXPECT_EQ(std::string(SDL_GetWindowTitle(sdl)), std::string(127, 'n') + " / FPS= ");
}

TEST_F(WindowTest, MessageBoxIsTitledWithTheWindowText) {
    const std::string log = ::testing::TempDir() + "window_message_log.txt";
    // A log left by an earlier run would otherwise spoil the exact comparison of the text.
    std::remove(log.c_str());
    // With this variable set, each message box becomes a line "[title] text" in the file, so the
    // test needs no one to click.
    setenv("RV_MESSAGE_LOG", log.c_str(), 1);
    ScriptObject* object = Create(100);
    // There is no window yet, so the title in the log is empty.
    EXPECT_EQ(CallInt(object, kMessageBox, {Str("before")}), 0);
    CallInt(object, kOpen, {Int(320), Int(240)});
    EXPECT_EQ(CallInt(object, kMessageBox, {Str("hello")}), 0);
    CallInt(object, kSetWindowName, {Str("\x83\x51\x81\x5B\x83\x80")});
    // A number is accepted as the message and written as its decimal text.
    EXPECT_EQ(CallInt(object, kMessageBox, {Int(42)}), 0);
    unsetenv("RV_MESSAGE_LOG");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[] before\n[Lumivane] hello\n[ゲーム] 42\n");
    std::remove(log.c_str());
}

TEST_F(WindowTest, DropJumpsToTheLabelAndKeepsTheFirstFileOnce) {
    ASSERT_TRUE(OpenWindow());
    // Not accepted yet: the drop is refused.
    Step({Drop(SDL_DROPFILE, "/tmp/refused.txt")});
    // A refused drop stores no path.
    EXPECT_EQ(TextOf(Call(window_, kGetDragFileName)), "");

    EXPECT_EQ(CallInt(window_, kActiveDrag, {Str("dropped")}), 0);
    Step({Drop(SDL_DROPFILE, "/tmp/one.txt")});
    EXPECT_EQ(host_.jumps, std::vector<std::string>{"dropped"});
    EXPECT_EQ(TextOf(Call(window_, kGetDragFileName)), "/tmp/one.txt");
    // Reading the name also clears it, so a script gets each path once.
    EXPECT_EQ(TextOf(Call(window_, kGetDragFileName)), "");

    // Several files in one drop: the first one, one jump. The path reaches
    // the script in CP932.
    Step({Drop(SDL_DROPBEGIN), Drop(SDL_DROPFILE, "/tmp/データ.txt"), Drop(SDL_DROPFILE, "/tmp/second.txt"),
          Drop(SDL_DROPCOMPLETE)});
    // One jump came from the single file before and one from this whole group.
    EXPECT_EQ(host_.jumps.size(), 2u);
    EXPECT_EQ(TextOf(Call(window_, kGetDragFileName)), "/tmp/\x83\x66\x81\x5B\x83\x5E.txt");

    // NonActiveDrag refuses drops; ActiveDrag without a label keeps the old one.
    EXPECT_EQ(CallInt(window_, kNonActiveDrag), 0);
    // The list of jumps checked further down would have a fourth entry if this drop had jumped.
    Step({Drop(SDL_DROPFILE, "/tmp/refused.txt")});
    EXPECT_EQ(TextOf(Call(window_, kGetDragFileName)), "");
    EXPECT_EQ(CallInt(window_, kActiveDrag), 0);
    Step({Drop(SDL_DROPFILE, "/tmp/three.txt")});
    EXPECT_EQ(host_.jumps, (std::vector<std::string>{"dropped", "dropped", "dropped"}));

    // A path longer than 255 bytes is cut.
    const std::string longPath = "/" + std::string(300, 'p');
    // The path of three.txt was never read, so this also shows that a new drop replaces an unread
    // one. The path has 301 bytes, of which the slash and 254 letters remain.
    Step({Drop(SDL_DROPFILE, longPath.c_str())});
    EXPECT_EQ(TextOf(Call(window_, kGetDragFileName)), longPath.substr(0, 255));
}

// With no label ever given, an accepted drop has nowhere to jump to, yet the script can still ask
// for the path.
TEST_F(WindowTest, DropWithoutLabelStoresThePathOnly) {
    ASSERT_TRUE(OpenWindow());
    EXPECT_EQ(CallInt(window_, kActiveDrag), 0);
    Step({Drop(SDL_DROPFILE, "/tmp/quiet.txt")});
    EXPECT_TRUE(host_.jumps.empty());
    EXPECT_EQ(TextOf(Call(window_, kGetDragFileName)), "/tmp/quiet.txt");
}

TEST_F(WindowTest, UnknownMethodsAndMissingArgumentsGiveZero) {
    ASSERT_TRUE(OpenWindow());
    // An unknown method number is answered with 0 and is no error.
    EXPECT_EQ(CallInt(window_, 999), 0);
    EXPECT_EQ(CallInt(window_, kGetKey), 0);  // "0" names the digit key, first query
    Value result = Value::Zero();
    // Called directly, since the fixture's Call passes an argument list; here there is none at
    // all, and the result must still be an integer.
    Value* v = window_->CallMethod(&result, kCursorX, nullptr);
    EXPECT_EQ(v->type, kInteger);
}

}  // namespace
}  // namespace rv::test
