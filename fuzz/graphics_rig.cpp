/*
 * Stands in for the player: plug-ins run against one shared test host. The constructor brings up
 * the window, then graphics. Create gets its export through Library, which loads a plug-in at
 * first use and gives it the host before an object is made. Mouse only queues SDL events, so they
 * take effect at the next Frames, which pumps them before the host runs its tasks.
 */
#include "fuzz/graphics_rig.h"

#include <SDL.h>

#include <cstdlib>

#include "contract/font_object.h"
#include "fuzz/targets.h"
#include "platform/library.h"

// Where LeakSanitizer runs: allocations between these are not leak-checked.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace rv::fuzz {

GraphicsRig& GraphicsRig::Get() {
    // Never deleted, so no destructor tears the rig down at exit and references to it stay good.
    static GraphicsRig* rig = new GraphicsRig;
    return *rig;
}

GraphicsRig::GraphicsRig() {
    // Set ahead of the first plug-in load; the 1 replaces a value already in the environment.
    setenv("RV_RENDERER", "software", 1);
    kept_.push_back(Create("Window.rvl", 100, {test::Int(640), test::Int(480)}));
    window = static_cast<WindowService*>(host.CallPluginExport("Window.rvl", 100));
    kept_.push_back(Create("Pixmoor.rvl", 100, {test::Int(1)}));
    graphics = static_cast<GraphicsService*>(host.CallPluginExport("Pixmoor.rvl", 100));
    Require(window && graphics && graphics->GetDevice(), "the window and graphics plug-ins open no screen");
    // fontconfig loses a few hundred bytes while it reads its configuration,
    // which the text engine has it do once, for the first font; that happens
    // here, unchecked, so that no input is blamed for it.
    if (__lsan_disable) __lsan_disable();
    if (FontObject* font = graphics->GetFont(16)) font->ReleaseImage();
    if (__lsan_enable) __lsan_enable();
}

void* GraphicsRig::Library(const char* file) {
    for (auto& [name, library] : host.libraries)
        if (name == file) return library;
    void* library = platform::LoadLibrary((std::string(RV_BIN_DIR "/PlugIn/") + file).c_str());
    auto setHost = library ? reinterpret_cast<SetHostExport>(platform::FindExport(library, 1)) : nullptr;
    Require(setHost != nullptr, "a plug-in of the program folder cannot be loaded");
    setHost(&host);
    host.libraries.emplace_back(file, library);
    return library;
}

ScriptObject* GraphicsRig::Create(const char* file, int32_t classId, test::Args args) {
    auto create = reinterpret_cast<CreateObjectExport>(platform::FindExport(Library(file), 4));
    Require(create != nullptr, "a plug-in has no object export");
    return create(classId, &args);
}

void GraphicsRig::Delete(ScriptObject* object) {
    if (!object) return;
    object->ReleaseResources();
    // Getting the same pointer back means the object was not deleted with its task; after another
    // result, a delete here would free it twice.
    if (host.RemoveFrameTask(object) == object) delete object;
}

void GraphicsRig::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        // The player pumps until the queue is empty.
        int steps = 0;
        // Pumps once even when the queue is empty, and at most 1000 times, so events that keep
        // arriving cannot hold up the frame forever.
        do {
            window->PumpMessage();
        } while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 && ++steps < 1000);
        host.RunFrame();
        ++host.frame;
    }
}

void GraphicsRig::Mouse(int32_t x, int32_t y, bool press) {
    const uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(window->GetWindowHandle()));
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    // Without press the loop stops before its first event, leaving only the motion; with it, down
    // and up are queued together, in that order.
    for (uint32_t type : {uint32_t(SDL_MOUSEBUTTONDOWN), uint32_t(SDL_MOUSEBUTTONUP)}) {
        if (!press) break;
        SDL_Event b{};
        b.type = type;
        b.button.windowID = id;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = x;
        b.button.y = y;
        SDL_PushEvent(&b);
    }
}

}  // namespace rv::fuzz
