// One run of a game: the player object. It is the HostServices every plug-in
// receives and the host of the virtual machine; it owns the plug-in manager
// library, the resource store, the script image with its objects, and the
// frame-task list.
#pragma once

#include <cstdint>
#include <memory>

#include "contract/exports.h"
#include "contract/host_services.h"
#include "contract/plugin_loader.h"
#include "player/frame_tasks.h"
#include "player/machine.h"
#include "player/machine_host.h"
#include "player/object_binding.h"
#include "player/pacing.h"
#include "player/replay.h"
#include "player/resource_store.h"
#include "player/script_image.h"

namespace rv {
class WindowService;
}

namespace rv::player {

class Player final : public HostServices, public MachineHost, private FramePump, private ScreenSource {
public:
    // `callback` receives every String the script sends; may be null.
    Player(void* instance, TextCallback callback);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Start-up, main loop and shutdown of one run; its outcome (RunOutcome).
    int32_t Run();

    // HostServices, in their binding order.
    void RequestQuit() override;
    void* GetInstance() override;
    ScriptObject* AddFrameTask(ScriptObject* task, int32_t priority) override;
    ScriptObject* RemoveFrameTask(ScriptObject* task) override;
    void SetFrameTaskPriority(ScriptObject* task, int32_t priority) override;
    void* CallPluginExport(const char* file, int32_t number) override;
    void* ReadResource(const char* name, void** buffer) override;
    void* ReadResourceShared(const char* name) override;
    uint32_t GetResourceSize(const char* name) override;
    int32_t GetFps() override;
    void SetFramePeriod(int32_t period) override;
    bool IsDrawSkipped() override;
    int32_t GetScriptPosition() override;
    void JumpToLabel(const char* label) override;
    void SetScriptPosition(int32_t position) override;
    void SetWaitFrames(int32_t frames) override;
    void LoadVariables(const char* file) override;
    void SaveVariables(const char* file) override;
    void* ReadResourceSized(const char* name, void** buffer, uint32_t* size) override;
    int32_t GetFrameNumber() override;

    // MachineHost.
    void RunCallSequence(int32_t first, Value* result) override;
    void DeleteObjects(int32_t kind, int32_t value) override;
    void RunStateStatement(int32_t opcode, const char* file) override;

private:
    bool StartUp();
    void MainLoop();
    void RunScriptSlice();
    void ShutDown();
    WindowService* Window() const;
    bool Pump() override;
    bool PumpWaiting(uint32_t ms) override;
    ScreenRead ReadScreen(platform::ArgbPicture* screen) override;

    void* instance_;
    TextCallback callback_;
    MachineState state_;
    int32_t framePeriod_ = 50;
    int32_t fps_ = 0;
    bool drawSkipped_ = false;  // the first frame of a run draws
    int32_t frame_ = 0;         // the frame running, from 0

    void* managerLibrary_ = nullptr;
    PluginLoader* loader_ = nullptr;
    ServiceExport windowService_ = nullptr;  // Window.rvl's export 100, looked up once
    bool windowWaits_ = false;               // its service has WaitMessage (export 101)

    ResourceStore store_;
    FrameTaskList tasks_;
    std::unique_ptr<ScriptImage> image_;
    Machine machine_;
    ObjectBinding objects_;
    std::unique_ptr<Replay> replay_;  // while the run replays a recording
    int32_t outcome_ = kRunPassed;
};

}  // namespace rv::player
