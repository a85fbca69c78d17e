// The window plug-in's service object (export 100 of Window.rvl, null before
// the WINDOW object exists): the one WINDOW script object, with these
// operations after the script-object ones. Owned by the window plug-in.
//
// The main window's lifetime: it is made by the WINDOW object (at creation
// with a size, or by its Open method) with the flags that the renderer plug-in
// asks for (contract/window_renderer.h), and destroyed with the object. Right
// before destroying it the window plug-in calls the renderer's
// OnWindowClosing, so a renderer never outlives its window. A plug-in that
// draws on the window holds its own reference on SDL's video subsystem and
// asks for the window handle again after anything that may change it (a
// screen-mode change); it keeps no other pointer into the window plug-in.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/script_object.h"

namespace rv {

class WindowService : public ScriptObject {
public:
    // 1. The main window (an SDL_Window*), null before it exists.
    virtual void* GetWindowHandle() = 0;
    // 2. The window plug-in's module handle.
    virtual void* GetInstanceHandle() = 0;
    // 3. When the window exists: size it to the client size, centre it, show it.
    virtual void ApplyWindowSize() = 0;
    // 4.-6. Cursor position in client pixels and the wheel (-1, 0, +1).
    virtual int32_t GetCursorX() = 0;
    virtual int32_t GetCursorY() = 0;
    virtual int32_t GetWheel() = 0;
    // 7.-12. Button states read after a frame boundary.
    virtual bool IsLeftUp() = 0;
    virtual bool IsLeftDown() = 0;
    virtual bool IsLeftClick() = 0;
    virtual bool IsRightUp() = 0;
    virtual bool IsRightDown() = 0;
    virtual bool IsRightClick() = 0;
    // 13. Moves the cursor to (x, y) over `frames` frame updates.
    virtual void GlideCursor(int32_t x, int32_t y, int32_t frames) = 0;
    // 14.-15. The requested client size.
    virtual int32_t GetClientWidth() = 0;
    virtual int32_t GetClientHeight() = 0;
    // 16.-18. Keyboard by key code (DIK values); the first query of a key is false.
    virtual bool IsKeyHeld(uint8_t key) = 0;
    virtual bool IsKeyPressed(uint8_t key) = 0;
    virtual bool IsKeyReleased(uint8_t key) = 0;
    // 19. 1 once the window was created.
    virtual int32_t IsWindowCreated() = 0;
    // 20. One step of the event pump; the player calls it while it paces frames.
    virtual void PumpMessage() = 0;
    // 21. The same step, waiting first until an event arrives or `milliseconds`
    //     have passed (no wait while events are queued). The player calls it
    //     instead of sleeping while a frame waits, when export 101 says the
    //     plug-in has it.
    virtual void WaitMessage(int32_t milliseconds) = 0;
};

}  // namespace rv
