// Drives the built Window.rvl headless: each test loads a fresh copy of the
// module with a recording host, creates objects through its exports and runs
// frames the way the player does (frame update, then pump steps), with
// events injected into SDL's queue.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "contract/exports.h"
#include "contract/script_object.h"
#include "contract/tables.h"
#include "contract/window_service.h"
#include "platform/library.h"
#include "tests/support/fake_host.h"
#include "tests/support/values.h"

namespace rv::test {

class WindowPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests expect the dummy driver's single 1024 x 768 desktop.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        library_ = platform::LoadLibrary(RV_BIN_DIR "/PlugIn/Window.rvl");
        ASSERT_NE(library_, nullptr);
        auto setHost = reinterpret_cast<SetHostExport>(platform::FindExport(library_, 1));
        classes_ = reinterpret_cast<TableExport>(platform::FindExport(library_, 2));
        methods_ = reinterpret_cast<TableExport>(platform::FindExport(library_, 3));
        create_ = reinterpret_cast<CreateObjectExport>(platform::FindExport(library_, 4));
        service_ = reinterpret_cast<ServiceExport>(platform::FindExport(library_, 100));
        ASSERT_TRUE(setHost && classes_ && methods_ && create_ && service_);
        setHost(&host_);
    }

    void TearDown() override {
        for (ScriptObject* object : owned_) {
            if (host_.RemoveFrameTask(object) == object) {
                object->ReleaseResources();
                delete object;
            }
        }
        owned_.clear();
        if (library_) platform::FreeLibrary(library_);
        library_ = nullptr;
    }

    // Export 4; the test owns what it gets, as the player would.
    ScriptObject* Create(int32_t classId, Args args = {}) {
        ScriptObject* object = create_(classId, &args);
        if (object) owned_.push_back(object);
        return object;
    }
    // Destroys an object the way the player's delete statement does.
    void Delete(ScriptObject* object) {
        std::erase(owned_, object);
        if (host_.RemoveFrameTask(object) == object) {
            object->ReleaseResources();
            delete object;
        }
    }

    // The WINDOW object with its window, through the service interface.
    WindowService* OpenWindow(int32_t width = 640, int32_t height = 480) {
        ScriptObject* object = Create(100, {Int(width), Int(height)});
        window_ = static_cast<WindowService*>(service_());
        EXPECT_EQ(static_cast<ScriptObject*>(window_), object);
        if (window_) windowId_ = SDL_GetWindowID(static_cast<SDL_Window*>(window_->GetWindowHandle()));
        return window_;
    }

    Value Call(ScriptObject* object, int32_t method, Args args = {}) { return test::Call(*object, method, std::move(args)); }
    int32_t CallInt(ScriptObject* object, int32_t method, Args args = {}) {
        return IntOf(*object, method, std::move(args));
    }

    // The time between two frames: the events arrive, the player pumps until
    // the queue is empty (at least once, so the frame boundary passes).
    void Between(const std::vector<SDL_Event>& events) {
        for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
        int guard = 0;
        do {
            window_->PumpMessage();
        } while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 && ++guard < 1000);
    }
    // One frame: the events between frames, then the next frame's update
    // (the window is the first frame task). The script reads after this.
    void Step(const std::vector<SDL_Event>& events = {}) {
        Between(events);
        window_->Update();
    }

    SDL_Event Button(bool down, uint8_t button, int x = 10, int y = 10, uint32_t windowId = 0) const {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId ? windowId : windowId_;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event Motion(int x, int y) const {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId_;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    SDL_Event Wheel(int y) const {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId_;
        e.wheel.y = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return e;
    }
    SDL_Event Key(SDL_Scancode scancode, bool down) const {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId_;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        return e;
    }
    SDL_Event WindowEvent(SDL_WindowEventID what, uint32_t windowId = 0) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId ? windowId : windowId_;
        e.window.event = what;
        return e;
    }
    // The event owns an SDL_strdup'ed path, as SDL's own drops do.
    SDL_Event Drop(uint32_t type, const char* file = nullptr) const {
        SDL_Event e{};
        e.type = type;
        e.drop.windowID = windowId_;
        e.drop.file = file ? SDL_strdup(file) : nullptr;
        return e;
    }

    FakeHost host_;
    void* library_ = nullptr;
    TableExport classes_ = nullptr, methods_ = nullptr;
    CreateObjectExport create_ = nullptr;
    ServiceExport service_ = nullptr;
    WindowService* window_ = nullptr;
    uint32_t windowId_ = 0;
    std::vector<ScriptObject*> owned_;
};

// Method ids of the plug-in's table, as a compiled script carries them.
enum : int32_t {
    kOpen = 100, kClose = 101, kCursorX = 110, kCursorY = 111, kCursorZ = 112,
    kLeftUp = 120, kLeftDown = 121, kLeftClick = 122, kRightUp = 130, kRightDown = 131, kRightClick = 132,
    kSetCursor = 140, kActive = 141, kSetWindowName = 142, kShowFps = 143, kMessageBox = 144,
    kGetKey = 200, kPut = 200, kGetKeyDown = 201, kGetKeyUp = 202,
    kActiveDrag = 300, kNonActiveDrag = 301, kGetDragFileName = 302,
};

}  // namespace rv::test
