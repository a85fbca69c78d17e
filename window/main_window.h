// The WINDOW script object and the plug-in's service: the game window on SDL,
// its event pump, the mouse histories, the keyboard sampler, the cursor glide
// and file drops. At most one exists; the plug-in owns it as its service and
// the player owns it as a script object (it is destroyed through the player).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "contract/window_service.h"
#include "window/keyboard_sampler.h"

namespace rv::window {

class MainWindow final : public WindowService {
public:
    // Starts SDL's video subsystem; no window yet.
    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void SetClientSize(int32_t width, int32_t height);
    // Makes the window at the client size unless it exists.
    void CreateMainWindow();
    // Destroys the log and main windows and stops SDL's video subsystem;
    // also used when the module is unloaded under a live object (then the
    // other plug-ins may be gone and are not told).
    void ShutDownPlatform(bool unloading = false);

    // Script object.
    void Update() override;
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

    // Service operations, in their binding order.
    void* GetWindowHandle() override { return window_; }
    void* GetInstanceHandle() override;
    void ApplyWindowSize() override;
    int32_t GetCursorX() override { return cursorX_; }
    int32_t GetCursorY() override { return cursorY_; }
    int32_t GetWheel() override { return wheel_; }
    bool IsLeftUp() override { return (leftHistory_ & 3) == 1; }
    bool IsLeftDown() override { return (leftHistory_ & 2) != 0; }
    bool IsLeftClick() override { return (leftHistory_ & 3) == 2; }
    bool IsRightUp() override { return (rightHistory_ & 3) == 1; }
    bool IsRightDown() override { return (rightHistory_ & 2) != 0; }
    bool IsRightClick() override { return (rightHistory_ & 3) == 2; }
    void GlideCursor(int32_t x, int32_t y, int32_t frames) override;
    int32_t GetClientWidth() override { return clientWidth_; }
    int32_t GetClientHeight() override { return clientHeight_; }
    bool IsKeyHeld(uint8_t key) override;
    bool IsKeyPressed(uint8_t key) override;
    bool IsKeyReleased(uint8_t key) override;
    int32_t IsWindowCreated() override { return created_; }
    void PumpMessage() override;
    void WaitMessage(int32_t milliseconds) override;

private:
    // One pump step: the frame boundary when it is pending, then one event
    // (with the motion queued right behind it), waiting up to `waitMs` for it.
    // In a replay the step takes the recorded events due instead, when there
    // are any. Every event handled is recorded when a recording runs.
    void PumpStep(int32_t waitMs);
    void TakeQueuedMotion();
    // In a replay: hands the recorded events due by this frame to HandleEvent;
    // false when there were none.
    bool FeedRecordedEvents();
    void HandleEvent(const SDL_Event& event);
    void HandleDrop(const SDL_DropEvent& drop);
    void Press(uint8_t* history);
    void SizeAndCentre();
    void SetWindowText(const char* text);
    void GlideStep();
    int32_t KeyQuery(ArgumentList* args, bool (KeyboardSampler::*query)(uint8_t));
    bool IsLogWindow(uint32_t windowId) const;

    SDL_Window* window_ = nullptr;
    KeyboardSampler keyboard_;
    // Button histories: bit 1 a press since the last frame boundary, bit 0 one
    // in the interval before. Right starts at 1 so RightUp reads true at first.
    uint8_t leftHistory_ = 0;
    uint8_t rightHistory_ = 1;
    int32_t cursorX_ = 0;
    int32_t cursorY_ = 1;
    int32_t clientWidth_ = 100;
    int32_t clientHeight_ = 100;
    int32_t wheel_ = 0;
    int32_t glideTargetX_ = 0, glideTargetY_ = 0;
    int32_t glideStartX_ = 0, glideStartY_ = 0;
    int32_t glideFrames_ = 0;  // 0: no glide running
    int32_t glideStep_ = 0;
    int32_t created_ = 0;
    int32_t showFps_ = 0;
    char caption_[128] = {};      // CP932, set by the script
    char dropLabel_[64] = {};     // empty: a drop jumps nowhere
    char droppedFile_[256] = {};  // CP932 path, emptied when read
    uint8_t boundaryPending_ = 1;  // set by each frame update until the next pump

    bool videoReady_ = false;
    bool acceptDrops_ = false;
    bool inDrop_ = false;    // between the begin and the end of one drop
    bool dropTaken_ = false;  // the drop's first file was taken
    std::string windowText_;  // CP932, what the title bar shows
};

}  // namespace rv::window
