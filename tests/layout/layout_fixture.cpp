/*
 * Starts a real window and graphics service for each layout test and drives them frame by frame.
 * SetUp fills the services that every Panefold object made here receives, so it must run before
 * NewPanefold. Input goes through SDL's queue: Motion, Button and ClickAt build events, Between
 * delivers them, and Step then runs one frame.
 */
#include "tests/layout/layout_fixture.h"

#include "platform/library.h"

namespace rv::test {

void LayoutTestBase::SetUp() {
    GraphicsTestBase::SetUp();
    ASSERT_NE(OpenWindow(640, 480), nullptr);
    ASSERT_NE(CreateGraphics(), nullptr);
    services_.host = &host_;
    services_.graphics = service_;
    // Injected mouse events carry this ID, so it must be known before Motion or Button is called.
    windowId_ = SDL_GetWindowID(static_cast<SDL_Window*>(windowService_->GetWindowHandle()));
    Between({});  // the window's own events
}

void* LayoutTestBase::LoadPanefoldPlugin() {
    void* library = platform::LoadLibrary((BinDir() + "/PlugIn/Panefold.rvl").c_str());
    EXPECT_NE(library, nullptr);
    if (!library) return nullptr;
    // Export 1 takes the host. It is called before the library is entered in the host's list, and
    // a missing export fails the test but still returns the library.
    auto setHost = reinterpret_cast<SetHostExport>(platform::FindExport(library, 1));
    EXPECT_NE(setHost, nullptr);
    if (setHost) setHost(&host_);
    host_.libraries.emplace_back("Panefold.rvl", library);
    return library;
}

layout::PanefoldObject& LayoutTestBase::NewPanefold(const std::string& file) {
    auto* object = new layout::PanefoldObject(services_, file.c_str());
    host_.AddFrameTask(object, 50);
    owned_.push_back(object);
    return *object;
}

void LayoutTestBase::WriteLayout(const std::string& name, const std::string& text, const std::string& folder) {
    folder_.Write("dat/" + folder + "/" + name, text);
}

void LayoutTestBase::WriteSolid(const std::string& name, int width, int height, uint32_t argb) {
    WritePicture(name, MakePng(width, height, Solid(argb)));
}

void LayoutTestBase::Between(const std::vector<SDL_Event>& events) {
    // SDL_PushEvent takes a non-const pointer, hence the copy. It returns 1 for a queued event, 0
    // for a filtered one and a negative value on error.
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
    int guard = 0;
    // Pumps at least once, even without events, then until a peek, which removes nothing, finds
    // the queue empty. The guard stops after 1000 pumps if events keep coming.
    do {
        windowService_->PumpMessage();
    } while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 && ++guard < 1000);
}

void LayoutTestBase::Step(const std::vector<SDL_Event>& events) {
    Between(events);
    Frame();
}

SDL_Event LayoutTestBase::Motion(int x, int y) const {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId_;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event LayoutTestBase::Button(bool down, uint8_t button, int x, int y) const {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId_;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

std::vector<SDL_Event> LayoutTestBase::ClickAt(int x, int y, uint8_t button) const {
    // All three events arrive before the same frame when passed to Step.
    return {Motion(x, y), Button(true, button, x, y), Button(false, button, x, y)};
}

std::vector<std::string> LayoutTestBase::TakeMessages() {
    std::vector<std::string> all = Messages(), fresh;
    const std::string caption = "[Panefold] ";
    // Starts at the first message not yet returned. The caption is cut only at the very start:
    // "[Panefold] gone.png" becomes "gone.png".
    for (std::size_t i = seenMessages_; i < all.size(); ++i)
        fresh.push_back(all[i].rfind(caption, 0) == 0 ? all[i].substr(caption.size()) : all[i]);
    seenMessages_ = all.size();
    return fresh;
}

}  // namespace rv::test
